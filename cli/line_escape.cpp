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

}  // namespace

std::string EscapeForLine(std::string_view name, NameBytes bytes) {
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
    if (bytes == NameBytes::AnyNonControl || byte < 0x80) {
      out += name[i++];
      continue;
    }
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8SequenceLength(name.substr(i), codePoint);
    if (length == 0) {
      AppendHex(out, byte);
      ++i;
    } else if (codePoint >= 0x80 && codePoint <= 0x9F) {
      for (std::size_t k = 0; k < length; ++k) AppendHex(out, static_cast<unsigned char>(name[i + k]));
      i += length;
    } else {
      out.append(name.substr(i, length));
      i += length;
    }
  }
  return out;
}
