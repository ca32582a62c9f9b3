/*
 * Supplies the UTF-8 byte layout to Utf16Pairing, which does the decoding and holds what waits
 * between pieces. Both methods return the distance the output pointer moved and check no bounds,
 * so the caller must provide the room.
 */
#include "engine/utf8_transcoder.h"

namespace engine_detail {
namespace {

unsigned char* PutCodePoint(unsigned char* out, std::uint32_t cp) noexcept {
  // Still needed although the pairing writes most ASCII itself: a unit that follows a waiting
  // surrogate or completes an odd byte comes through here.
  if (cp < 0x80) {
    *out++ = static_cast<unsigned char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<unsigned char>(0xC0 | cp >> 6);
    *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<unsigned char>(0xE0 | cp >> 12);
    *out++ = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<unsigned char>(0xF0 | cp >> 18);
    *out++ = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace

std::size_t Utf8Transcoder::Transcode(const unsigned char* input, std::size_t inputSize, unsigned char* out) noexcept {
  return static_cast<std::size_t>(pairing_.Transcode(input, inputSize, out, PutCodePoint) - out);
}

std::size_t Utf8Transcoder::Finish(unsigned char* out) noexcept {
  return static_cast<std::size_t>(pairing_.Finish(out, PutCodePoint) - out);
}

}  // namespace engine_detail
