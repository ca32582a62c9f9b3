#include "cli/line_escape.h"

// File names are bytes; the terminal shows them as UTF-8, so anything else is shown by its bytes.
// A backslash is an ordinary character of a name here, so it is doubled to keep escapes apart.
std::string EscapeName(std::string_view name) { return EscapeForLine(name, NameBytes::Utf8, Backslash::Doubled); }
