#include "cli/line_escape.h"

#include <windows.h>

// Names arrive in the ANSI code page; under our manifest that is UTF-8 and checked as such. A
// double-byte code page only ever hands us names it can spell, so controls are all to escape there.
// A backslash is the separator and no name holds one, so paths keep their usual look. An escape
// then stands right behind a separator (C:\\u{202e}.ebk2); only a doubled separator, which Windows
// reads as one, could show alike, and the system never hands us one.
std::string EscapeName(std::string_view name) {
  return EscapeForLine(name, GetACP() == CP_UTF8 ? NameBytes::Utf8 : NameBytes::AnyNonControl, Backslash::Separator);
}
