/*
 * Gives the pairing object a callback that looks up a code point's GB 18030 code and appends its
 * bytes to the output.
 */
#include "engine/gb18030_transcoder.h"

namespace engine_detail {

std::size_t Gb18030Transcoder::Transcode(const unsigned char* input, std::size_t inputSize,
                                         unsigned char* out) noexcept {
  auto put = [this](unsigned char* at, std::uint32_t cp) { return Gb18030Codes::Put(at, codes_.CodeOf(cp)); };
  // Put returns the position after its last byte, so the distance from out is the byte count.
  return static_cast<std::size_t>(pairing_.Transcode(input, inputSize, out, put) - out);
}

std::size_t Gb18030Transcoder::Finish(unsigned char* out) noexcept {
  auto put = [this](unsigned char* at, std::uint32_t cp) { return Gb18030Codes::Put(at, codes_.CodeOf(cp)); };
  return static_cast<std::size_t>(pairing_.Finish(out, put) - out);
}

}  // namespace engine_detail
