// The code of every Unicode character in GB 18030, which gives each one a code of its own: ASCII in
// one byte, GBK's repertoire in two, everything else in four, numbered in code point order.
#ifndef PAGEWISP_ENGINE_GB18030_CODES_H
#define PAGEWISP_ENGINE_GB18030_CODES_H

#include <cstddef>
#include <cstdint>

namespace engine_detail {

// The code point of each two-byte code, lead byte 81 to FE, trail byte 40 to 7E and 80 to FE, as
// the build machine's iconv decodes them (made at build time by engine/gb18030_two_byte_table.sh).
inline constexpr std::size_t kGb18030TwoByteCount = 126 * 190;
extern const std::uint32_t kGb18030TwoByteCodePoints[kGb18030TwoByteCount];

// Codes are held as their bytes in order, the first byte highest: 0x41, 0xD2BB, 0x81308130. The
// value tells the length, since two-byte codes start at 0x8140 and four-byte ones at 0x81308130.
class Gb18030Codes {
public:
  // The BMP's codes (a quarter of a megabyte), computed once per process on first use and read by
  // every conversion after it, on any thread: a run of many small books would otherwise pay for the
  // table with each. False when out of memory (the next call tries again).
  bool Build() noexcept;

  // The code of a Unicode scalar value (no surrogate); Build must have succeeded.
  std::uint32_t CodeOf(std::uint32_t codePoint) const noexcept;

  static constexpr std::size_t kMaxCodeSize = 4;
  static unsigned char* Put(unsigned char* out, std::uint32_t code) noexcept;

private:
  const std::uint32_t* bmp_ = nullptr;  // the process's table, never written after it was made
};

}  // namespace engine_detail

#endif
