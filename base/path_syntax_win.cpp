#include "base/path_syntax.h"

#include <windows.h>

namespace {

// Asked anew on every call: the active ANSI code page belongs to the process, not to us.
bool IsAnsiLeadByte(unsigned char byte) { return IsDBCSLeadByte(byte) != FALSE; }

}  // namespace

PathSyntax NativePathSyntax() { return PathSyntax{'\\', &IsAnsiLeadByte}; }
