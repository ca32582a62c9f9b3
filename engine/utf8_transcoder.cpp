#include "engine/utf8_transcoder.h"

namespace engine_detail {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsHigh(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

unsigned char* PutCodePoint(unsigned char* out, std::uint32_t cp) {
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

unsigned char* Utf8Transcoder::PutUnit(unsigned char* out, std::uint32_t unit) noexcept {
  if (pendingHigh_) {
    if (IsLow(unit)) {
      out = PutCodePoint(out, 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (unit - 0xDC00));
      pendingHigh_ = 0;
      return out;
    }
    out = PutCodePoint(out, kReplacement);
    ++unpairedSurrogates_;
    pendingHigh_ = 0;
  }
  if (IsHigh(unit)) {
    pendingHigh_ = unit;
    return out;
  }
  if (IsLow(unit)) {
    ++unpairedSurrogates_;
    return PutCodePoint(out, kReplacement);
  }
  return PutCodePoint(out, unit);
}

std::size_t Utf8Transcoder::Transcode(const unsigned char* input, std::size_t inputSize, unsigned char* out) noexcept {
  unsigned char* const start = out;
  const unsigned char* end = input + inputSize;
  if (hasOddByte_ && input != end) {
    out = PutUnit(out, static_cast<std::uint32_t>(oddByte_) | static_cast<std::uint32_t>(*input++) << 8);
    hasOddByte_ = false;
  }
  for (; end - input >= 2; input += 2) {
    std::uint32_t unit = static_cast<std::uint32_t>(input[0]) | static_cast<std::uint32_t>(input[1]) << 8;
    if (unit < 0x80 && !pendingHigh_) {
      *out++ = static_cast<unsigned char>(unit);
    } else {
      out = PutUnit(out, unit);
    }
  }
  if (input != end) {
    oddByte_ = *input;
    hasOddByte_ = true;
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t Utf8Transcoder::Finish(unsigned char* out) noexcept {
  unsigned char* const start = out;
  if (pendingHigh_) {
    out = PutCodePoint(out, kReplacement);
    ++unpairedSurrogates_;
    pendingHigh_ = 0;
  }
  if (hasOddByte_) {
    out = PutCodePoint(out, kReplacement);
    ++oddBytes_;
    hasOddByte_ = false;
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace engine_detail
