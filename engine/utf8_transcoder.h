// Turns UTF-16LE bytes that arrive in pieces into UTF-8, holding back only what a piece cuts off.
#ifndef PAGEWISP_ENGINE_UTF8_TRANSCODER_H
#define PAGEWISP_ENGINE_UTF8_TRANSCODER_H

#include <cstddef>
#include <cstdint>

namespace engine_detail {

class Utf8Transcoder {
public:
  // Room Transcode needs in its output for an input of inputSize bytes; Finish needs 6 bytes.
  static constexpr std::size_t MaxOutputSize(std::size_t inputSize) { return (inputSize / 2 + 2) * 3; }

  // Converts one piece; a high surrogate or odd byte at its end waits for the next piece.
  // Returns the number of bytes written to out.
  std::size_t Transcode(const unsigned char* input, std::size_t inputSize, unsigned char* out) noexcept;

  // Ends the text: a surrogate still waiting, and an odd last byte, each become U+FFFD.
  std::size_t Finish(unsigned char* out) noexcept;

  // What was written as U+FFFD so far because the UTF-16 was not well formed: surrogates without
  // their other half, and bytes left over from a text of odd length. A U+FFFD the text itself holds
  // is not counted.
  std::uint64_t UnpairedSurrogates() const noexcept { return unpairedSurrogates_; }
  std::uint64_t OddBytes() const noexcept { return oddBytes_; }

private:
  std::uint32_t pendingHigh_ = 0;  // a high surrogate waiting for its low half, or 0
  bool hasOddByte_ = false;
  unsigned char oddByte_ = 0;
  std::uint64_t unpairedSurrogates_ = 0;
  std::uint64_t oddBytes_ = 0;

  unsigned char* PutUnit(unsigned char* out, std::uint32_t unit) noexcept;
};

}  // namespace engine_detail

#endif
