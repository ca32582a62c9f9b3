#include "engine/gb18030_codes.h"

#include <iterator>
#include <memory>
#include <new>

namespace engine_detail {
namespace {

// Codes the editions of the standard moved. The 2000 edition gave these two-byte codes to
// private-use code points; later ones (2005: A8BC, FE51 to FE91; 2022: the rest) give them to
// characters Unicode has since encoded. We write the 2022 edition, which iconv on Linux decodes,
// and give each private-use code point the four-byte code its character held in 2000, so every
// code point keeps a code of its own: the text stays lossless whatever it holds.
struct MovedCode {
  std::uint32_t twoByte;
  std::uint32_t current;   // the character that has the two-byte code now
  std::uint32_t previous;  // the code point that had it in 2000, which takes current's old code
};
constexpr MovedCode kMoved[] = {
    {0xA6D9, 0xFE10, 0xE78D}, {0xA6DA, 0xFE12, 0xE78E}, {0xA6DB, 0xFE11, 0xE78F}, {0xA6DC, 0xFE13, 0xE790},
    {0xA6DD, 0xFE14, 0xE791}, {0xA6DE, 0xFE15, 0xE792}, {0xA6DF, 0xFE16, 0xE793}, {0xA6EC, 0xFE17, 0xE794},
    {0xA6ED, 0xFE18, 0xE795}, {0xA6F3, 0xFE19, 0xE796}, {0xA8BC, 0x1E3F, 0xE7C7}, {0xFE51, 0x20087, 0xE816},
    {0xFE52, 0x20089, 0xE817}, {0xFE53, 0x200CC, 0xE818}, {0xFE59, 0x9FB4, 0xE81E}, {0xFE61, 0x9FB5, 0xE826},
    {0xFE66, 0x9FB6, 0xE82B}, {0xFE67, 0x9FB7, 0xE82C}, {0xFE6C, 0x215D7, 0xE831}, {0xFE6D, 0x9FB8, 0xE832},
    {0xFE76, 0x2298F, 0xE83B}, {0xFE7E, 0x9FB9, 0xE843}, {0xFE90, 0x9FBA, 0xE854}, {0xFE91, 0x241FE, 0xE855},
    {0xFEA0, 0x9FBB, 0xE864},
};
constexpr std::size_t kMovedCount = std::size(kMoved);

// Marks while the table is built, below every two-byte code: a code point two-byte in 2000, and
// kMovedHere + i for the BMP character of kMoved[i].
constexpr std::uint32_t kTwoByteIn2000 = 1;
constexpr std::uint32_t kMovedHere = 0x100;

// The four-byte code numbered n: bytes 81-FE, 30-39, 81-FE, 30-39, the last varying fastest.
std::uint32_t FourByteCode(std::uint32_t n) noexcept {
  const std::uint32_t b1 = 0x81 + n / 12600, b2 = 0x30 + n / 1260 % 10, b3 = 0x81 + n / 10 % 126, b4 = 0x30 + n % 10;
  return b1 << 24 | b2 << 16 | b3 << 8 | b4;
}

// Characters beyond the BMP are numbered from 90 30 81 30, in code point order.
constexpr std::uint32_t kFirstSupplementaryNumber = (0x90 - 0x81) * 12600;
std::uint32_t SupplementaryCode(std::uint32_t codePoint) noexcept {
  return FourByteCode(kFirstSupplementaryNumber + (codePoint - 0x10000));
}

bool IsTwoByte(std::uint32_t code) noexcept { return code >= 0x8140 && code <= 0xFEFE; }

// Throws std::bad_alloc when out of memory.
const std::uint32_t* MakeBmpTable() {
  std::unique_ptr<std::uint32_t[]> table(new std::uint32_t[0x10000]());
  std::uint32_t* const bmp = table.get();
  for (std::uint32_t cp = 0; cp < 0x80; ++cp) bmp[cp] = cp;
  for (std::size_t i = 0; i < kGb18030TwoByteCount; ++i) {
    const std::uint32_t cp = kGb18030TwoByteCodePoints[i];
    if (cp < 0x10000) bmp[cp] = static_cast<std::uint32_t>((0x81 + i / 190) << 8 | (0x40 + i % 190 + (i % 190 >= 0x3F)));
  }
  for (std::size_t i = 0; i < kMovedCount; ++i) {
    bmp[kMoved[i].previous] = kTwoByteIn2000;
    if (kMoved[i].current < 0x10000) bmp[kMoved[i].current] = kMovedHere + static_cast<std::uint32_t>(i);
  }

  // The four-byte codes of the BMP number, in code point order, the characters that had no
  // one- or two-byte code in 2000, surrogates left out.
  std::uint32_t previousCodes[kMovedCount] = {};
  std::uint32_t number = 0;
  for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
    if (cp == 0xD800) cp = 0xE000;
    const std::uint32_t mark = bmp[cp];
    if (mark == kTwoByteIn2000 || IsTwoByte(mark)) continue;
    const std::uint32_t code = FourByteCode(number++);
    if (mark >= kMovedHere && mark < kMovedHere + kMovedCount) {
      previousCodes[mark - kMovedHere] = code;
      bmp[cp] = kMoved[mark - kMovedHere].twoByte;
    } else {
      bmp[cp] = code;
    }
  }
  for (std::size_t i = 0; i < kMovedCount; ++i) {
    const MovedCode& moved = kMoved[i];
    bmp[moved.previous] = moved.current < 0x10000 ? previousCodes[i] : SupplementaryCode(moved.current);
  }
  return table.release();
}

}  // namespace

bool Gb18030Codes::Build() noexcept {
  try {
    // Made by the first conversion that asks (a throwing initialisation is tried again by the next)
    // and never freed: a thread still converting while the process ends may still read it.
    static const std::uint32_t* const table = MakeBmpTable();
    bmp_ = table;
    return true;
  } catch (...) {
    return false;
  }
}

std::uint32_t Gb18030Codes::CodeOf(std::uint32_t codePoint) const noexcept {
  if (codePoint < 0x10000) return bmp_[codePoint];
  for (const MovedCode& moved : kMoved) {
    if (moved.current == codePoint) return moved.twoByte;
  }
  return SupplementaryCode(codePoint);
}

unsigned char* Gb18030Codes::Put(unsigned char* out, std::uint32_t code) noexcept {
  if (code >= 0x10000) {
    *out++ = static_cast<unsigned char>(code >> 24);
    *out++ = static_cast<unsigned char>(code >> 16);
  }
  if (code >= 0x100) *out++ = static_cast<unsigned char>(code >> 8);
  *out++ = static_cast<unsigned char>(code);
  return out;
}

}  // namespace engine_detail
