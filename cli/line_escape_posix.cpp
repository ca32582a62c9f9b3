#include "cli/line_escape.h"

// File names are bytes; the terminal shows them as UTF-8, so anything else is shown by its bytes.
std::string EscapeName(std::string_view name) { return EscapeForLine(name, NameBytes::Utf8); }
