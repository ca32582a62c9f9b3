#include "jobs/text_encoding.h"

#include <cstddef>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the well-formed UTF-8 sequence starting at text[i], or 0 when there is none
// (overlong forms, surrogates and values past U+10FFFF are ill-formed too).
std::size_t SequenceLength(std::string_view text, std::size_t i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = at(i);
  if (b0 < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  if (at(i + 1) < low || at(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

// Paths on POSIX are taken to be UTF-8 already; only what is not is mended.
std::string AnsiToUtf8(std::string_view ansi) {
  std::string result;
  result.reserve(ansi.size());
  for (std::size_t i = 0; i < ansi.size();) {
    const std::size_t length = SequenceLength(ansi, i);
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
