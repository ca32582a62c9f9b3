// Keeps every message on one line whatever bytes a file name holds.
#ifndef PAGEWISP_CLI_LINE_ESCAPE_H
#define PAGEWISP_CLI_LINE_ESCAPE_H

#include <string>
#include <string_view>

enum class NameBytes {
  Utf8,         // valid UTF-8 passes; every byte of an invalid sequence is escaped
  AnyNonControl // the code page is not checked (a double-byte code page); controls are still escaped
};

// Control characters become \n, \r, \t or \xHH; a backslash stays as it is, so Windows paths read
// normally. U+007F and the C1 controls (U+0080-U+009F) are escaped too: a terminal acts on them.
std::string EscapeForLine(std::string_view name, NameBytes bytes);

// As above, by the rules of the names this process meets (UTF-8 on POSIX; the ANSI code page on Windows).
std::string EscapeName(std::string_view name);

#endif
