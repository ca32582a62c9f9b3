// The code of every Unicode character in GB 18030, which gives each one a code of its own: ASCII in
// one byte, GBK's repertoire in two, everything else in four, numbered in code point order.
#ifndef PAGEWISP_ENGINE_GB18030_CODES_H
#define PAGEWISP_ENGINE_GB18030_CODES_H

#include <cstddef>
#include <cstdint>
#include <memory>

namespace engine_detail {

// The code point of each two-byte code, lead byte 81 to FE, trail byte 40 to 7E and 80 to FE, as
// the build machine's iconv decodes them (made at build time by engine/gb18030_two_byte_table.sh).
inline constexpr std::size_t kGb18030TwoByteCount = 126 * 190;
extern const std::uint32_t kGb18030TwoByteCodePoints[kGb18030TwoByteCount];

// Codes are held as their bytes in order, the first byte highest: 0x41, 0xD2BB, 0x81308130. The
// value tells the length, since two-byte codes start at 0x8140 and four-byte ones at 0x81308130.
class Gb18030Codes {
public:
  // The BMP's codes, computed per conversion (a quarter of a megabyte, a fraction of a
  // millisecond) so that no table outlives the text it serves. False when out of memory.
  bool Build() noexcept;

  // The code of a Unicode scalar value (no surrogate); Build must have succeeded.
  std::uint32_t CodeOf(std::uint32_t codePoint) const noexcept;

  static constexpr std::size_t kMaxCodeSize = 4;
  static unsigned char* Put(unsigned char* out, std::uint32_t code) noexcept;

private:
  std::unique_ptr<std::uint32_t[]> bmp_;
};

}  // namespace engine_detail

#endif
