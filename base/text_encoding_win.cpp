#include "base/text_encoding.h"

#include "base/wide_text_win.h"

// By way of UTF-16, the only road between two code pages on Windows.
std::string AnsiToUtf8(std::string_view ansi) { return WideToUtf8(AnsiToWide(ansi)); }

std::string Utf8ToAnsi(std::string_view utf8) { return WideToAnsi(Utf8ToWide(utf8)); }
