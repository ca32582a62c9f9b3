#include "base/path_syntax.h"

// UTF-8 and the other POSIX encodings never put '/' or '.' inside a multibyte character,
// so a byte-wise search is already a character-wise one.
PathSyntax NativePathSyntax() { return PathSyntax{'/', nullptr}; }
