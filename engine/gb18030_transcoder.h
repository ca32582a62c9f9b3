// Turns UTF-16LE bytes that arrive in pieces into GB 18030, holding back only what a piece cuts off.
#ifndef PAGEWISP_ENGINE_GB18030_TRANSCODER_H
#define PAGEWISP_ENGINE_GB18030_TRANSCODER_H

#include <cstddef>
#include <cstdint>

#include "engine/gb18030_codes.h"
#include "engine/utf16_pairing.h"

namespace engine_detail {

class Gb18030Transcoder {
public:
  // Room Transcode needs in its output for an input of inputSize bytes; Finish needs 8 bytes.
  static constexpr std::size_t MaxOutputSize(std::size_t inputSize) {
    return (inputSize / 2 + 2) * Gb18030Codes::kMaxCodeSize;
  }

  // Makes the code table; false when out of memory. Needed before Transcode and Finish.
  bool Prepare() noexcept { return codes_.Build(); }

  // As Utf8Transcoder does: returns the number of bytes written to out.
  std::size_t Transcode(const unsigned char* input, std::size_t inputSize, unsigned char* out) noexcept;
  std::size_t Finish(unsigned char* out) noexcept;

  const Utf16Pairing& Pairing() const noexcept { return pairing_; }
  Utf16Pairing& Pairing() noexcept { return pairing_; }

private:
  Gb18030Codes codes_;
  Utf16Pairing pairing_;
};

}  // namespace engine_detail

#endif
