/*
 * Checks that UTF-16LE bytes become the same UTF-8 however they are cut into pieces, and that
 * stray units are replaced and counted. Both tests go through TranscodePieces, which passes the
 * pieces in order to one transcoder and then calls Finish once for whatever is still held back.
 */
#include "engine/utf8_transcoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ebk2_builder.h"

namespace {

using engine_detail::Utf8Transcoder;
using testsupport::Utf16Le;

struct Counts {
  std::uint64_t unpairedSurrogates = 0;
  std::uint64_t oddBytes = 0;
  bool operator==(const Counts&) const = default;
};

// The transcoder outlives the loop because half a unit or a high surrogate may wait for the next
// piece.
std::string TranscodePieces(const std::vector<std::string>& pieces, Counts* counts = nullptr) {
  Utf8Transcoder transcoder;
  std::string out;
  for (const std::string& piece : pieces) {
    // The bound must also cover bytes held from earlier pieces: in PairSplitInsideUnits the last
    // piece is one byte, yet it completes a four-byte character.
    std::string buffer(Utf8Transcoder::MaxOutputSize(piece.size()), '\0');
    auto* in = reinterpret_cast<const unsigned char*>(piece.data());
    out.append(buffer.data(), transcoder.Transcode(in, piece.size(), reinterpret_cast<unsigned char*>(buffer.data())));
  }
  // The longest ending is a held high surrogate plus an odd byte, two U+FFFD of three bytes each.
  std::string tail(6, '\0');
  out.append(tail.data(), transcoder.Finish(reinterpret_cast<unsigned char*>(tail.data())));
  // Read after Finish, since a unit left at the end is known to be stray only then.
  if (counts != nullptr) *counts = {transcoder.UnpairedSurrogates(), transcoder.OddBytes()};
  return out;
}

const std::string kFffd = "\xEF\xBF\xBD";

// Each U+FFFD written for a stray unit is counted, by kind; one the text holds itself is not.
TEST(Utf8Transcoder, HandlesPairsAndStrayUnitsAcrossPiecesAndCountsTheStrayOnes) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    std::string expected;
    Counts counts;
  };
  // The pair used throughout is D840 DC00: 0x10000 + (0x40 << 10) + 0 = U+20000, in UTF-8 F0 A0 80
  // 80.
  const std::vector<Case> cases = {
      {"OneTwoAndThreeByteCharacters", {Utf16Le("A\u00E9\u4E2D")}, "A\u00E9\u4E2D", {}},
      {"PairInOnePiece", {std::string("\x40\xD8\x00\xDC", 4)}, "\xF0\xA0\x80\x80", {}},
      {"PairSplitBetweenUnits", {std::string("\x40\xD8", 2), std::string("\x00\xDC", 2)}, "\xF0\xA0\x80\x80", {}},
      {"PairSplitInsideUnits", {std::string("\x40", 1), std::string("\xD8\x00", 2), std::string("\xDC", 1)},
       "\xF0\xA0\x80\x80", {}},
      {"PairAcrossEmptyPiece", {std::string("\x40\xD8", 2), "", std::string("\x00\xDC", 2)}, "\xF0\xA0\x80\x80", {}},
      {"HighSurrogateAtEnd", {Utf16Le("x") + std::string("\x40\xD8", 2)}, "x" + kFffd, {1, 0}},
      {"HighSurrogateBeforeCharacter", {std::string("\x40\xD8", 2), Utf16Le("中")}, kFffd + "中", {1, 0}},
      {"HighSurrogateBeforeAscii", {std::string("\x40\xD8", 2) + Utf16Le("a")}, kFffd + "a", {1, 0}},
      {"TwoHighsThenLow", {std::string("\x40\xD8\x40\xD8\x00\xDC", 6)}, kFffd + "\xF0\xA0\x80\x80", {1, 0}},
      {"LowSurrogateAlone", {std::string("\x00\xDC", 2) + Utf16Le("a")}, kFffd + "a", {1, 0}},
      {"OddLastByte", {Utf16Le("ab") + "c"}, "ab" + kFffd, {0, 1}},
      {"HighSurrogateThenOddByte", {std::string("\x40\xD8", 2), "c"}, kFffd + kFffd, {1, 1}},
      {"NulAndHighestBmp", {std::string("\x00\x00\xFF\xFF", 4)}, std::string("\x00\xEF\xBF\xBF", 4), {}},
      {"ReplacementCharacterOfTheText", {std::string("\xFD\xFF", 2)}, kFffd, {}},
      {"Nothing", {}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counts counts;
    EXPECT_EQ(TranscodePieces(c.pieces, &counts), c.expected);
    EXPECT_EQ(counts.unpairedSurrogates, c.counts.unpairedSurrogates);
    EXPECT_EQ(counts.oddBytes, c.counts.oddBytes);
  }
}

// Wherever the text is cut, joining the pieces gives the same UTF-8 as the whole.
TEST(Utf8Transcoder, CutAnywhereGivesSameText) {
  // U+20000 and U+1F600 take surrogate pairs, so some cuts fall inside a pair.
  const std::string utf8 = "春眠\U00020000不觉晓，a\U0001F600处处\u00E9闻啼鸟。";
  const std::string text = Utf16Le(utf8);
  ASSERT_EQ(TranscodePieces({text}), utf8);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    // Starting at cut makes the middle piece empty once; the odd step puts the second cut both
    // between units and inside them.
    for (std::size_t second = cut; second <= text.size(); second += 3) {
      SCOPED_TRACE(std::to_string(cut) + "/" + std::to_string(second));
      EXPECT_EQ(TranscodePieces({text.substr(0, cut), text.substr(cut, second - cut), text.substr(second)}), utf8);
    }
  }
}

}  // namespace
