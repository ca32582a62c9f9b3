/*
 * Checks the three reading steps of the book format one at a time, without the converter around
 * them. Each test writes a book to a temporary folder and opens it as a BookFile. The header step
 * comes first, because its sizes and counts tell the index step what to unpack, and the index's
 * block entries in turn tell the block step where to read.
 */
#include "engine/ebk2_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/book_file.h"
#include "tests/support/ebk2_builder.h"

namespace {

using testsupport::BookSpec;
using testsupport::BuildBook;
using testsupport::TempDir;
using testsupport::Utf16Le;

// Every call writes the same file name, so a folder serves one open book at a time. Declare the
// TempDir before the BookFile, so that the book is destroyed before its folder.
BookFile OpenBook(const TempDir& dir, const std::string& bytes) {
  testsupport::WriteFile(dir / "book.ebk2", bytes);
  engine_detail::SourceOpenFailure failure;
  return BookFile::Open((dir / "book.ebk2").c_str(), &failure);
}

TEST(ReadEbk2Header, DecodesFieldsLittleEndianWithSignedCounts) {
  TempDir dir;
  std::string bytes(120, '\x11');
  // Copied to offset 80: EF CD AB 89, low byte first, is 0x89ABCDEF; four bytes are skipped; FE FF
  // at 88 is -2 and FF 7F at 90 is 32767.
  const unsigned char fields[] = {0xEF, 0xCD, 0xAB, 0x89, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0x7F};
  std::memcpy(bytes.data() + 80, fields, sizeof fields);
  BookFile f = OpenBook(dir, bytes);
  f.Seek(50);  // the step positions the book itself
  Ebk2Header header;
  ASSERT_EQ(ReadEbk2Header(f, &header), CONVERT_OK);
  EXPECT_EQ(header.indexPackedSize, 0x89ABCDEFu);
  EXPECT_EQ(header.chapterCount, -2);
  EXPECT_EQ(header.blockCount, 32767);
  EXPECT_EQ(f.Position(), 104u);
}

TEST(ReadEbk2Index, CopiesChapterRecordsAndBlockEntriesIntoGivenDestinations) {
  TempDir dir;
  BookSpec recipe;
  recipe.chapterCount = 3;
  recipe.blocks = {Utf16Le("甲"), Utf16Le("乙丙")};
  const std::string bytes = BuildBook(recipe);
  const auto placements = testsupport::LocateBlocks(bytes);
  BookFile f = OpenBook(dir, bytes);
  Ebk2Header header;
  ASSERT_EQ(ReadEbk2Header(f, &header), CONVERT_OK);

  std::vector<Ebk2ChapterEntry> chapters(3);
  std::vector<Ebk2BlockEntry> blocks(2);
  ASSERT_EQ(ReadEbk2Index(f, header, chapters.data(), blocks.data()), CONVERT_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(chapters[2].bytes), 9), "Chapter 3");
  for (std::size_t i = 0; i < 2; ++i) {
    // Entry offsets count from the end of the packed index, not from the start of the file.
    EXPECT_EQ(104 + header.indexPackedSize + blocks[i].offset, placements[i].filePosition);
    EXPECT_EQ(blocks[i].packedSize, placements[i].packedSize);
  }
  // Either destination may be left out.
  ASSERT_EQ(ReadEbk2Header(f, &header), CONVERT_OK);
  EXPECT_EQ(ReadEbk2Index(f, header, nullptr, nullptr), CONVERT_OK);
}

// The converter refuses a negative block count before the index; the step on its own must not
// copy 72 bytes of chapter record out of an index of 64 (72 × 1 + 8 × -1).
TEST(ReadEbk2Index, RefusesNegativeCountEvenWhenTheSizeFits) {
  TempDir dir;
  BookSpec recipe;
  recipe.rawIndex = std::string(64, 'c');
  recipe.blockCountField = -1;
  BookFile f = OpenBook(dir, BuildBook(recipe));
  Ebk2Header header;
  // A negative count passes the header step, so the index step has to refuse it.
  ASSERT_EQ(ReadEbk2Header(f, &header), CONVERT_OK);
  Ebk2ChapterEntry chapter;
  EXPECT_EQ(ReadEbk2Index(f, header, &chapter, nullptr), CONVERT_ERR_DATA);
}

TEST(ReadEbk2Block, ReadsBlocksInAnyOrderWithinTheGivenCapacity) {
  TempDir dir;
  BookSpec recipe;
  recipe.blocks = {Utf16Le("春眠不觉晓"), Utf16Le("处处闻啼鸟")};
  BookFile f = OpenBook(dir, BuildBook(recipe));
  Ebk2Header header;
  std::vector<Ebk2BlockEntry> blocks(2);
  ASSERT_EQ(ReadEbk2Header(f, &header), CONVERT_OK);
  ASSERT_EQ(ReadEbk2Index(f, header, nullptr, blocks.data()), CONVERT_OK);

  std::vector<unsigned char> text(BLOCK_BUFFER_SIZE);
  // Going back and repeating a block shows that no read depends on where the last one ended.
  for (int i : {1, 0, 1}) {
    // Capacity going in, text length coming out, so it is set afresh for each block.
    std::size_t length = text.size();
    ASSERT_EQ(ReadEbk2Block(f, header, blocks[i], text.data(), &length), CONVERT_OK);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), length), recipe.blocks[i]);
  }
  std::size_t exact = recipe.blocks[0].size();
  EXPECT_EQ(ReadEbk2Block(f, header, blocks[0], text.data(), &exact), CONVERT_OK);
  // Five UTF-16 characters take 10 bytes: a capacity of 10 is enough, 9 is an error.
  std::size_t tooSmall = recipe.blocks[0].size() - 1;
  EXPECT_EQ(ReadEbk2Block(f, header, blocks[0], text.data(), &tooSmall), CONVERT_ERR_MEMORY);
}

}  // namespace
