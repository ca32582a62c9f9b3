// Between byte strings and the UTF-16 that Windows' wide functions take, for every Windows part of the
// program: the jobs' own file calls and the desktop program's windows.
#ifndef PAGEWISP_BASE_WIDE_TEXT_WIN_H
#define PAGEWISP_BASE_WIDE_TEXT_WIN_H

#include <string>
#include <string_view>

// No conversion fails on bad input: bytes that do not decode become U+FFFD, and characters the code page
// lacks become its default character. Text longer than the conversion functions can count (INT_MAX
// units) gives an empty result rather than a cut one.

// UTF-8 (our own texts, the jobs' messages) to UTF-16 and back.
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

// Byte strings in the process code page (paths, members bound to controls) to UTF-16 and back.
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);

#endif
