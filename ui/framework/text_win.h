// Conversions between the program's byte strings and the wide strings that windows show.
#ifndef PAGEWISP_UI_FRAMEWORK_TEXT_WIN_H
#define PAGEWISP_UI_FRAMEWORK_TEXT_WIN_H

#include <string>
#include <string_view>

// UTF-8 (our own texts, the jobs' messages) to UTF-16.
std::wstring Utf8ToWide(std::string_view utf8);
// Byte strings in the process code page (paths, members bound to controls) to UTF-16 and back.
std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);

#endif
