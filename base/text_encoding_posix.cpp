#include "base/text_encoding.h"

#include <cstddef>
#include <cstdint>

#include "base/utf8.h"

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

}  // namespace

// Paths on POSIX are taken to be UTF-8 already; only what is not is mended.
std::string AnsiToUtf8(std::string_view ansi) {
  std::string result;
  result.reserve(ansi.size());
  for (std::size_t i = 0; i < ansi.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8SequenceLength(ansi.substr(i), codePoint);
    if (length == 0) {
      result += kReplacement;
      ++i;
    } else {
      result.append(ansi.substr(i, length));
      i += length;
    }
  }
  return result;
}

std::string Utf8ToAnsi(std::string_view utf8) { return std::string(utf8); }
