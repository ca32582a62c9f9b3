// Turns UTF-16LE bytes that arrive in pieces into UTF-8, holding back only what a piece cuts off.
#ifndef PAGEWISP_ENGINE_UTF8_TRANSCODER_H
#define PAGEWISP_ENGINE_UTF8_TRANSCODER_H

#include <cstddef>
#include <cstdint>

#include "engine/utf16_pairing.h"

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

  std::uint64_t UnpairedSurrogates() const noexcept { return pairing_.UnpairedSurrogates(); }
  std::uint64_t OddBytes() const noexcept { return pairing_.OddBytes(); }
  const Utf16Pairing& Pairing() const noexcept { return pairing_; }
  Utf16Pairing& Pairing() noexcept { return pairing_; }

private:
  Utf16Pairing pairing_;
};

}  // namespace engine_detail

#endif
