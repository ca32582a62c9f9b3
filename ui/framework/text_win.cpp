/*
 * Converts between byte strings and UTF-16 with two system calls, one to measure and one to fill a
 * string of that size.
 */
#include "ui/framework/text_win.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT codePage, std::string_view bytes) {
  // The system call treats a zero length as an error, so empty input leaves first.
  if (bytes.empty()) return {};
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  // A failed measurement gives 0, so the caller gets an empty string and no error.
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0)
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::wstring AnsiToWide(std::string_view ansi) { return ToWide(CP_ACP, ansi); }

std::string WideToAnsi(std::wstring_view wide) {
  if (wide.empty()) return {};
  // The explicit size means no terminator is needed or counted; characters the code page lacks are
  // replaced without notice.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string ansi(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
  if (length > 0)
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), ansi.data(), length, nullptr,
                        nullptr);
  return ansi;
}
