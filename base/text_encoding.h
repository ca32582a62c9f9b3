// Between the process's code page, in which paths are byte strings, and UTF-8, in which texts are shown.
#ifndef PAGEWISP_BASE_TEXT_ENCODING_H
#define PAGEWISP_BASE_TEXT_ENCODING_H

#include <string>
#include <string_view>

// Bytes that do not decode become U+FFFD: a message must still show whatever the bytes are.
std::string AnsiToUtf8(std::string_view ansi);

// Characters the code page lacks become its default character. On POSIX both sides are UTF-8,
// so the bytes pass unchanged.
std::string Utf8ToAnsi(std::string_view utf8);

#endif
