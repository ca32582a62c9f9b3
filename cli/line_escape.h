// Keeps every message on one line whatever bytes a file name holds.
#ifndef PAGEWISP_CLI_LINE_ESCAPE_H
#define PAGEWISP_CLI_LINE_ESCAPE_H

#include <string>
#include <string_view>

enum class NameBytes {
  Utf8,         // valid UTF-8 passes; every byte of an invalid sequence is escaped
  AnyNonControl // the code page is not checked (a double-byte code page); controls are still escaped
};

enum class Backslash {
  Doubled,    // a backslash is a character of the name (POSIX): shown as \\, so no name reads as an escape
  Separator,  // a backslash separates folders (Windows): shown as it is, since no name there holds one
};

// Shows name on one line, and so that two names never show alike. Control characters become \n, \r,
// \t or \xHH; U+007F and the C1 controls (U+0080-U+009F) are escaped too, since a terminal acts on
// them. Characters that reorder or hide text (the bidirectional controls, zero-width characters,
// U+FEFF and the other invisible format characters) become \u{202e}: a name could otherwise read
// backwards or look like another. Letters of every script, Chinese included, stay as they are.
std::string EscapeForLine(std::string_view name, NameBytes bytes, Backslash backslash);

// As above, by the rules of the names this process meets (UTF-8 and a doubled backslash on POSIX;
// the ANSI code page and the backslash as separator on Windows).
std::string EscapeName(std::string_view name);

#endif
