// The system's own GB 18030 decoder, for tests that read the engine's text back with a converter
// that is not ours: iconv on POSIX, code page 54936 on Windows (which Wine 8 lacks).
#ifndef PAGEWISP_TESTS_ENGINE_PLATFORM_GB18030_H
#define PAGEWISP_TESTS_ENGINE_PLATFORM_GB18030_H

#include <string>

enum class PlatformDecode { Done, Failed, Unavailable };

// Decodes GB 18030 bytes into UTF-16LE bytes.
PlatformDecode DecodeGb18030WithPlatform(const std::string& gb18030, std::string* utf16le);

#endif
