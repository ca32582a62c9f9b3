/*
 * Converts between the ANSI code page and UTF-8 by way of UTF-16, the form the Windows calls
 * convert to and from. Each half measures first, then fills a string of that size; an empty first
 * half makes the whole result empty.
 */
#include "jobs/text_encoding.h"

#include <windows.h>

#include <climits>
#include <string>

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
  // The call takes an int length and rejects zero, so both cases end here with an empty result.
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(text.size());
  const int wideLength = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
  if (wideLength <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), length, wide.data(), wideLength);
  return wide;
}

std::string FromWide(UINT codePage, const std::wstring& wide) {
  if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(wide.size());
  // UTF-8 output requires the two last arguments to be null. Sizes differ between forms: U+4E66 is
  // one wide character but three UTF-8 bytes.
  const int narrowLength = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrowLength <= 0) return {};
  std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), length, narrow.data(), narrowLength, nullptr, nullptr);
  return narrow;
}

}  // namespace

// Without MB_ERR_INVALID_CHARS the conversions never fail on bad input: undecodable bytes
// become U+FFFD (or the code page's default character on the way back).
std::string AnsiToUtf8(std::string_view ansi) { return FromWide(CP_UTF8, ToWide(CP_ACP, ansi)); }

std::string Utf8ToAnsi(std::string_view utf8) { return FromWide(CP_ACP, ToWide(CP_UTF8, utf8)); }
