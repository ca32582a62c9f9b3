/*
 * Decodes in a single iconv call, and writes utf16le only on success, so a failed call leaves the
 * caller's string as it was.
 */
#include "tests/engine/platform_gb18030.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

PlatformDecode DecodeGb18030WithPlatform(const std::string& gb18030, std::string* utf16le) {
  iconv_t cd = iconv_open("UTF-16LE", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return PlatformDecode::Unavailable;
  std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
  // One, two or four input bytes give at most two, two or four output bytes, so double the size
  // suffices.
  std::string out(gb18030.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(gb18030.data());
  std::size_t inLeft = gb18030.size();
  char* at = out.data();
  std::size_t outLeft = out.size();
  if (iconv(cd, &in, &inLeft, &at, &outLeft) == static_cast<std::size_t>(-1)) return PlatformDecode::Failed;
  out.resize(out.size() - outLeft);
  *utf16le = std::move(out);
  return PlatformDecode::Done;
}
