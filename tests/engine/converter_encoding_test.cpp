#include <gtest/gtest.h>

#include <string>

#include "engine/converter.h"
#include "tests/engine/damaged_books.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

using testsupport::BookSpec;
using testsupport::BuildBook;
using testsupport::FileExists;
using testsupport::kUtf8Bom;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Utf16Le;
using testsupport::WriteFile;

const std::string kFffd = "\xEF\xBF\xBD";

ConvertResult Convert(const std::string& source, const std::string& target, TextEncoding encoding) {
  return ConvertEbk2File(source.c_str(), target.c_str(), encoding);
}

// Chinese text with characters beyond the BMP, cut into odd-sized blocks so that code units
// and surrogate pairs straddle blocks throughout.
TEST(ConvertEbk2FileEncoding, WritesSameTextInEveryEncoding) {
  std::string utf8;
  while (utf8.size() < 1u << 20) {
    utf8 += testsupport::SampleChineseText();
    utf8 += "\U00020BB7\U0001F600";
  }
  const std::string text = Utf16Le(utf8);
  TempDir dir;
  BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(text, 65535);
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  const std::string book = dir / "book.ebk2";

  ASSERT_EQ(ConvertEbk2File(book.c_str(), (dir / "plain.txt").c_str()), CONVERT_OK);
  ASSERT_EQ(Convert(book, dir / "utf16.txt", TextEncoding::Utf16Le), CONVERT_OK);
  ASSERT_EQ(Convert(book, dir / "utf8.txt", TextEncoding::Utf8), CONVERT_OK);
  ASSERT_EQ(Convert(book, dir / "utf8bom.txt", TextEncoding::Utf8Bom), CONVERT_OK);
  EXPECT_TRUE(ReadFile(dir / "utf16.txt") == ReadFile(dir / "plain.txt"));
  EXPECT_TRUE(ReadFile(dir / "utf8.txt") == utf8);
  EXPECT_TRUE(ReadFile(dir / "utf8bom.txt") == kUtf8Bom + utf8);
}

TEST(ConvertEbk2FileEncoding, ReplacesStrayUnitsAndOddLastByte) {
  TempDir dir;
  BookSpec recipe;
  // A pair straddling two blocks, a lone low surrogate, and a book ending in half a unit.
  recipe.blocks = {Utf16Le("甲") + std::string("\x40\xD8", 2), std::string("\x00\xDC\x00\xDC", 4) + Utf16Le("乙") + "z"};
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  ASSERT_EQ(Convert(dir / "book.ebk2", dir / "book.txt", TextEncoding::Utf8), CONVERT_OK);
  EXPECT_EQ(ReadFile(dir / "book.txt"), "甲\U00020000" + kFffd + "乙" + kFffd);
}

// A failing book gives the same code in every encoding, and the target holds the earlier
// blocks' text in that encoding.
TEST(ConvertEbk2FileEncoding, FailingBookKeepsEarlierTextInEveryEncoding) {
  for (const enginetest::BookCase& book : enginetest::DamagedBooks()) {
    SCOPED_TRACE(book.name);
    TempDir dir;
    WriteFile(dir / "book.ebk2", book.bytes);
    ASSERT_EQ(Convert(dir / "book.ebk2", dir / "utf16.txt", TextEncoding::Utf16Le), book.expected);
    ASSERT_EQ(Convert(dir / "book.ebk2", dir / "utf8.txt", TextEncoding::Utf8), book.expected);
    ASSERT_EQ(Convert(dir / "book.ebk2", dir / "utf8bom.txt", TextEncoding::Utf8Bom), book.expected);
    if (book.target == enginetest::TargetAfter::Untouched) {
      EXPECT_FALSE(FileExists(dir / "utf8.txt"));
      EXPECT_FALSE(FileExists(dir / "utf8bom.txt"));
    } else {
      const std::string utf8 = ReadFile(dir / "utf8.txt");
      EXPECT_EQ(Utf16Le(utf8), book.text);
      EXPECT_EQ(ReadFile(dir / "utf8bom.txt"), kUtf8Bom + utf8);
    }
  }
}

// A high surrogate that waits for the next block when that block fails still ends the text.
TEST(ConvertEbk2FileEncoding, PendingSurrogateBeforeFailingBlockBecomesReplacement) {
  TempDir dir;
  BookSpec recipe;
  recipe.packedBlocks = std::vector<std::string>{testsupport::Deflate(Utf16Le("甲") + std::string("\x40\xD8", 2)), "bad"};
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  ASSERT_EQ(Convert(dir / "book.ebk2", dir / "book.txt", TextEncoding::Utf8), CONVERT_ERR_DATA);
  EXPECT_EQ(ReadFile(dir / "book.txt"), "甲" + kFffd);
}

}  // namespace
