/*
 * Calls MultiByteToWideChar twice, first to check the bytes and count the units, then to fill a
 * string of that size.
 */
#include "tests/engine/platform_gb18030.h"

#include <windows.h>

PlatformDecode DecodeGb18030WithPlatform(const std::string& gb18030, std::string* utf16le) {
  constexpr UINT kGb18030 = 54936;
  if (!IsValidCodePage(kGb18030)) return PlatformDecode::Unavailable;
  const int size = static_cast<int>(gb18030.size());
  const int units = MultiByteToWideChar(kGb18030, MB_ERR_INVALID_CHARS, gb18030.data(), size, nullptr, 0);
  if (units == 0) return GetLastError() == ERROR_INVALID_PARAMETER ? PlatformDecode::Unavailable : PlatformDecode::Failed;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(kGb18030, MB_ERR_INVALID_CHARS, gb18030.data(), size, wide.data(), units);
  // A wchar_t is two bytes, low byte first, on Windows, so the units' memory already is UTF-16LE.
  utf16le->assign(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  return PlatformDecode::Done;
}
