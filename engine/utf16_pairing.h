// UTF-16LE bytes that arrive in pieces, read as code points: half a surrogate pair or an odd byte
// at a piece's end waits for the next piece, and what is not well formed becomes U+FFFD, counted.
// Shared by every encoding the text is transcoded into, so each of them says the same U+FFFD.
#ifndef PAGEWISP_ENGINE_UTF16_PAIRING_H
#define PAGEWISP_ENGINE_UTF16_PAIRING_H

#include <cstddef>
#include <cstdint>

namespace engine_detail {

class Utf16Pairing {
public:
  static constexpr std::uint32_t kReplacement = 0xFFFD;

  // put(out, codePoint) writes one code point and returns the end of what it wrote; code points
  // below U+0080 are written as one byte without it, as every encoding here does.
  template <class Put>
  unsigned char* Transcode(const unsigned char* input, std::size_t inputSize, unsigned char* out, Put put) noexcept {
    const unsigned char* end = input + inputSize;
    if (hasOddByte_ && input != end) {
      out = PutUnit(out, static_cast<std::uint32_t>(oddByte_) | static_cast<std::uint32_t>(*input++) << 8, put);
      hasOddByte_ = false;
    }
    for (; end - input >= 2; input += 2) {
      std::uint32_t unit = static_cast<std::uint32_t>(input[0]) | static_cast<std::uint32_t>(input[1]) << 8;
      if (unit < 0x80 && !pendingHigh_) {
        *out++ = static_cast<unsigned char>(unit);
      } else {
        out = PutUnit(out, unit, put);
      }
    }
    if (input != end) {
      oddByte_ = *input;
      hasOddByte_ = true;
    }
    return out;
  }

  // Ends the text: a surrogate still waiting, and an odd last byte, each become U+FFFD.
  template <class Put>
  unsigned char* Finish(unsigned char* out, Put put) noexcept {
    if (pendingHigh_) {
      out = put(out, kReplacement);
      ++unpairedSurrogates_;
      pendingHigh_ = 0;
    }
    if (hasOddByte_) {
      out = put(out, kReplacement);
      ++oddBytes_;
      hasOddByte_ = false;
    }
    return out;
  }

  // What was written as U+FFFD so far because the UTF-16 was not well formed: surrogates without
  // their other half, and bytes left over from a text of odd length. A U+FFFD the text itself holds
  // is not counted.
  std::uint64_t UnpairedSurrogates() const noexcept { return unpairedSurrogates_; }
  std::uint64_t OddBytes() const noexcept { return oddBytes_; }

  // Nothing waits for the next piece: the text so far ends on a whole code point. A piece
  // transcoded on its own, from a fresh pairing, then comes out exactly as it would here.
  bool EndsWhole() const noexcept { return pendingHigh_ == 0 && !hasOddByte_; }
  // Goes on as if the piece that after transcoded (from a fresh pairing) had been transcoded here,
  // which must end whole: takes what waits at its end and adds what it counted.
  void Continue(const Utf16Pairing& after) noexcept {
    pendingHigh_ = after.pendingHigh_;
    hasOddByte_ = after.hasOddByte_;
    oddByte_ = after.oddByte_;
    unpairedSurrogates_ += after.unpairedSurrogates_;
    oddBytes_ += after.oddBytes_;
  }

private:
  static bool IsHigh(std::uint32_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
  static bool IsLow(std::uint32_t unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

  template <class Put>
  unsigned char* PutUnit(unsigned char* out, std::uint32_t unit, Put& put) noexcept {
    if (pendingHigh_) {
      if (IsLow(unit)) {
        out = put(out, 0x10000 + ((pendingHigh_ - 0xD800) << 10) + (unit - 0xDC00));
        pendingHigh_ = 0;
        return out;
      }
      out = put(out, kReplacement);
      ++unpairedSurrogates_;
      pendingHigh_ = 0;
    }
    if (IsHigh(unit)) {
      pendingHigh_ = unit;
      return out;
    }
    if (IsLow(unit)) {
      ++unpairedSurrogates_;
      return put(out, kReplacement);
    }
    return put(out, unit);
  }

  std::uint32_t pendingHigh_ = 0;  // a high surrogate waiting for its low half, or 0
  bool hasOddByte_ = false;
  unsigned char oddByte_ = 0;
  std::uint64_t unpairedSurrogates_ = 0;
  std::uint64_t oddBytes_ = 0;
};

}  // namespace engine_detail

#endif
