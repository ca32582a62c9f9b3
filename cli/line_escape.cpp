/*
 * Copies a name into one printable line, choosing for each byte or UTF-8 sequence whether it
 * passes or becomes an escape. Control bytes and backslashes are settled first, by byte value, so
 * only bytes from 0x80 up are ever decoded. Each branch moves the index past exactly what it
 * wrote, so nothing is dropped or shown twice.
 */
#include "cli/line_escape.h"

#include <cstdint>

#include "base/utf8.h"

namespace {

void AppendHex(std::string& out, unsigned char byte) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

void AppendControl(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default: AppendHex(out, byte);
  }
}

// Format characters that show nothing themselves but reorder the text around them or hide in it.
bool IsInvisibleFormat(std::uint32_t c) {
  return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
         c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

void AppendCodePoint(std::string& out, std::uint32_t codePoint) {
  static const char kDigits[] = "0123456789abcdef";
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kDigits[codePoint & 0xF];
    codePoint >>= 4;
  } while (codePoint != 0);
  out += "\\u{";
  while (count < 4) digits[count++] = '0';
  while (count > 0) out += digits[--count];
  out += '}';
}

}  // namespace

std::string EscapeForLine(std::string_view name, NameBytes bytes, Backslash backslash) {
  std::string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) {
      AppendControl(out, byte);
      ++i;
      continue;
    }
    if (byte == '\\' && backslash == Backslash::Doubled) {
      out += "\\\\";
      ++i;
      continue;
    }
    if (bytes == NameBytes::AnyNonControl || byte < 0x80) {
      out += name[i++];
      continue;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8SequenceLength(name.substr(i), codePoint);
    // Only one byte is consumed here, so a valid character right after a stray byte is still
    // decoded and shown.
    if (length == 0) {
      AppendHex(out, byte);
      ++i;
    } else if (codePoint >= 0x80 && codePoint <= 0x9F) {
      // C1 controls are shown by their encoded bytes, not their code point: U+0085 becomes
      // \xc2\x85.
      for (std::size_t k = 0; k < length; ++k) AppendHex(out, static_cast<unsigned char>(name[i + k]));
      i += length;
    } else if (IsInvisibleFormat(codePoint)) {
      AppendCodePoint(out, codePoint);
      i += length;
    } else {
      out.append(name.substr(i, length));
      i += length;
    }
  }
  return out;
}
