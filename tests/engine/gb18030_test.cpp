// GB 18030 as the engine writes it: known bytes for characters of every range (the same on every
// build, whatever edition the build machine's iconv knows), a code of its own for every code point,
// and a whole book that the platform's own decoder reads back as its UTF-16.
#include "engine/gb18030_transcoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/converter.h"
#include "tests/engine/platform_gb18030.h"
#include "tests/support/ebk2_builder.h"

namespace {

using engine_detail::Gb18030Codes;
using engine_detail::Gb18030Transcoder;

std::string Utf16LeOf(const std::vector<std::uint32_t>& codePoints) {
  std::string out;
  auto unit = [&out](std::uint32_t u) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  };
  for (std::uint32_t cp : codePoints) {
    if (cp < 0x10000) {
      unit(cp);
    } else {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string Transcode(const std::string& utf16) {
  Gb18030Transcoder transcoder;
  EXPECT_TRUE(transcoder.Prepare());
  std::string out(Gb18030Transcoder::MaxOutputSize(utf16.size()) + 8, '\0');
  auto* at = reinterpret_cast<unsigned char*>(out.data());
  std::size_t size = transcoder.Transcode(reinterpret_cast<const unsigned char*>(utf16.data()), utf16.size(), at);
  size += transcoder.Finish(at + size);
  out.resize(size);
  return out;
}

// The code points whose two-byte codes the 2005 and 2022 editions gave to other characters: decoders
// of different editions read their codes differently, so they are pinned here by their bytes.
const std::vector<std::uint32_t> kMovedPrivateUse = {
    0xE78D, 0xE78E, 0xE78F, 0xE790, 0xE791, 0xE792, 0xE793, 0xE794, 0xE795, 0xE796, 0xE7C7, 0xE816, 0xE817,
    0xE818, 0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE831, 0xE832, 0xE83B, 0xE843, 0xE854, 0xE855, 0xE864};

bool IsMovedPrivateUse(std::uint32_t cp) {
  return std::find(kMovedPrivateUse.begin(), kMovedPrivateUse.end(), cp) != kMovedPrivateUse.end();
}

// A table of fixed bytes, so a build whose table or arithmetic drifts (another iconv, another
// platform) fails here rather than writing other bytes than the other builds.
TEST(Gb18030, WritesTheKnownBytesOfEveryRangeOnEveryBuild) {
  struct Case {
    std::uint32_t codePoint;
    const char* bytes;
  };
  const Case cases[] = {
      // One byte; the first four-byte code; two-byte codes of GBK's repertoire.
      {0x41, "41"}, {0x7F, "7F"}, {0x80, "81308130"}, {0xA4, "A1E8"}, {0xA5, "81308436"},
      {0x2014, "A1AA"},  // GBK's code page has U+2015 there; GB 18030 has the em dash
      {0x3000, "A1A1"}, {0x4E00, "D2BB"}, {0x9FA5, "FD9B"}, {0xFFE5, "A3A4"},
      // Around the surrogates and the private use area, whose start is two-byte (AAA1).
      {0xD7FF, "8336C738"}, {0xE000, "AAA1"}, {0xE4C5, "FEFE"}, {0xE5E5, "A3A0"}, {0xF8F5, "8339FE30"},
      // The last BMP codes: U+FFFD, what unpaired surrogates become, and U+FFFF, the 39420th.
      {0xFFFD, "8431A437"}, {0xFFFE, "8431A438"}, {0xFFFF, "8431A439"},
      // Beyond the BMP: linear from 90 30 81 30 to the last code point.
      {0x10000, "90308130"}, {0x1F600, "9439FC36"}, {0x10FFFF, "E3329A35"},
      // Moved by the 2005 edition: U+1E3F took A8BC, and U+E7C7 its four-byte code.
      {0x1E3F, "A8BC"}, {0xE7C7, "8135F437"},
      // Moved by later editions: characters that took private-use two-byte codes, and the
      // private-use code points, which keep codes of their own (their characters' earlier ones).
      {0xFE10, "A6D9"}, {0xFE19, "A6F3"}, {0x9FB4, "FE59"}, {0x9FBB, "FEA0"}, {0x20087, "FE51"}, {0x241FE, "FE91"},
      {0xE78D, "84318236"}, {0xE796, "84318335"}, {0xE81E, "82359037"}, {0xE864, "82359134"},
      {0xE816, "95329031"}, {0xE855, "9635B630"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << std::uppercase << c.codePoint);
    EXPECT_EQ(Hex(Transcode(Utf16LeOf({c.codePoint}))), c.bytes);
  }
}

// Lossless means no two code points share a code, and each code is one GB 18030 has.
TEST(Gb18030, EveryCodePointGetsAWellFormedCodeOfItsOwn) {
  Gb18030Codes codes;
  ASSERT_TRUE(codes.Build());
  std::vector<std::uint32_t> all;
  all.reserve(0x110000);
  for (std::uint32_t cp = 0; cp < 0x110000; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::uint32_t code = codes.CodeOf(cp);
    const unsigned b1 = code >> 24, b2 = code >> 16 & 0xFF, b3 = code >> 8 & 0xFF, b4 = code & 0xFF;
    const bool wellFormed =
        code < 0x80 ? code == cp
        : code < 0x10000 ? b3 >= 0x81 && b3 <= 0xFE && b4 >= 0x40 && b4 <= 0xFE && b4 != 0x7F
                         : b1 >= 0x81 && b2 >= 0x30 && b2 <= 0x39 && b3 >= 0x81 && b3 <= 0xFE && b4 >= 0x30 &&
                               b4 <= 0x39 && (cp >= 0x10000 ? code >= 0x90308130 : code <= 0x8431A439 || IsMovedPrivateUse(cp));
    if (!wellFormed) ADD_FAILURE() << "U+" << std::hex << cp << " gets " << code;
    all.push_back(code);
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "two code points share a code";
}

// Every character but the pinned ones, through a whole book cut into blocks (pairs straddle them),
// read back by the platform's own GB 18030 decoder: the round trip gives the book's UTF-16.
TEST(Gb18030, ABookOfEveryCharacterReadsBackThroughThePlatformDecoder) {
  std::vector<std::uint32_t> codePoints;
  for (std::uint32_t cp = 1; cp < 0x110000; ++cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || IsMovedPrivateUse(cp)) continue;
    codePoints.push_back(cp);
  }
  const std::string utf16 = Utf16LeOf(codePoints);
  testsupport::TempDir dir;
  testsupport::BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(utf16, 65535);
  testsupport::WriteFile(dir / "all.ebk2", testsupport::BuildBook(recipe));
  ASSERT_EQ(ConvertEbk2File((dir / "all.ebk2").c_str(), (dir / "all.txt").c_str(), TextEncoding::Gb18030),
            CONVERT_OK);
  const std::string written = testsupport::ReadFile(dir / "all.txt");

  std::string decoded;
  const PlatformDecode got = DecodeGb18030WithPlatform(written, &decoded);
  if (got == PlatformDecode::Unavailable) GTEST_SKIP() << "this system has no GB 18030 decoder";
  ASSERT_EQ(got, PlatformDecode::Done);
  ASSERT_EQ(decoded.size(), utf16.size());
  EXPECT_TRUE(decoded == utf16) << "first difference at byte "
                                << std::mismatch(decoded.begin(), decoded.end(), utf16.begin()).first - decoded.begin();
}

}  // namespace
