/*
 * Converts text between byte strings and UTF-16 through two helpers that differ only in direction;
 * the four public functions just pick the code page. Each helper asks Windows for the length
 * first, then converts into a string of exactly that size.
 */
#include "base/wide_text_win.h"

#include <windows.h>

#include <climits>

namespace {

bool Countable(std::size_t units) { return units <= static_cast<std::size_t>(INT_MAX); }

std::wstring ToWide(UINT codePage, std::string_view bytes) {
  // An empty view leaves here because Windows treats a length of zero as an error.
  if (bytes.empty() || !Countable(bytes.size())) return {};
  const int length = static_cast<int>(bytes.size());
  const int wideLength = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  if (wideLength <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), length, wide.data(), wideLength);
  return wide;
}

std::string FromWide(UINT codePage, std::wstring_view wide) {
  if (wide.empty() || !Countable(wide.size())) return {};
  const int length = static_cast<int>(wide.size());
  // The last two arguments must stay null, since CP_UTF8 rejects a default character or a
  // used-default flag.
  const int narrowLength = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (narrowLength <= 0) return {};
  std::string narrow(static_cast<std::size_t>(narrowLength), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), length, narrow.data(), narrowLength, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) { return ToWide(CP_UTF8, utf8); }

std::string WideToUtf8(std::wstring_view wide) { return FromWide(CP_UTF8, wide); }

std::wstring AnsiToWide(std::string_view ansi) { return ToWide(CP_ACP, ansi); }

std::string WideToAnsi(std::wstring_view wide) { return FromWide(CP_ACP, wide); }
