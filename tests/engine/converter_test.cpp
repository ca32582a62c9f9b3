/*
 * Runs whole conversions from a book file to a text file and compares the result code and the
 * bytes left on disk. Books come from BuildBook recipes or from the shared lists of edge and
 * damaged books, and are written into a TempDir. Besides correct text, the tests check what a
 * failure leaves behind: a target untouched or holding the earlier text, and an unchanged source.
 * Tests that need sparse files or /dev/full skip themselves where these are lacking.
 */
#include "engine/converter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/engine/damaged_books.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

using enginetest::BookCase;
using enginetest::TargetAfter;
using testsupport::BookSpec;
using testsupport::BuildBook;
using testsupport::FileExists;
using testsupport::kUtf16LeBom;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Utf16Le;
using testsupport::WriteFile;

const std::string kOldTarget = "an older text file that must not change";

// Names no encoding, so these tests see the default: UTF-16LE behind a byte order mark.
ConvertResult Convert(const std::string& source, const std::string& target) {
  return ConvertEbk2File(source.c_str(), target.c_str());
}

TEST(ConvertEbk2File, WritesByteOrderMarkAndBlocksInTableOrder) {
  TempDir dir;
  BookSpec recipe;
  recipe.blocks = {Utf16Le("道可道，"), Utf16Le("非常道。"), Utf16Le("名可名")};
  // The blocks lie in the file against their table order with other bytes added, so reading the
  // area straight through would give wrong text.
  recipe.reverseBlockOrder = true;
  recipe.gapBytes = "unreferenced";
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  ASSERT_EQ(Convert(dir / "book.ebk2", dir / "book.txt"), CONVERT_OK);
  EXPECT_EQ(ReadFile(dir / "book.txt"), kUtf16LeBom + Utf16Le("道可道，非常道。名可名"));
}

TEST(ConvertEbk2File, ConvertsEdgeBooksExactly) {
  for (const BookCase& book : enginetest::EdgeBooks()) {
    SCOPED_TRACE(book.name);
    TempDir dir;
    WriteFile(dir / "book.ebk2", book.bytes);
    // An existing, longer target is replaced, not appended to.
    WriteFile(dir / "book.txt", std::string(200000, 'o'));
    ASSERT_EQ(Convert(dir / "book.ebk2", dir / "book.txt"), CONVERT_OK);
    // Any leftover of the 200000 old bytes would show as a tail of o.
    EXPECT_EQ(ReadFile(dir / "book.txt"), kUtf16LeBom + book.text);
  }
}

// Each fault gives its code and leaves the target as promised: with an older file at the
// target path, and with none.
TEST(ConvertEbk2File, ReportsEachFaultAndLeavesTargetAsPromised) {
  for (const BookCase& book : enginetest::DamagedBooks()) {
    SCOPED_TRACE(book.name);
    TempDir dir;
    const std::string source = dir / "book.ebk2", target = dir / "book.txt", fresh = dir / "fresh.txt";
    WriteFile(source, book.bytes);
    WriteFile(target, kOldTarget);
    EXPECT_EQ(Convert(source, target), book.expected);
    EXPECT_EQ(Convert(source, fresh), book.expected);
    // Header and index faults are found before the target is opened, block faults after it.
    if (book.target == TargetAfter::Untouched) {
      EXPECT_EQ(ReadFile(target), kOldTarget);
      EXPECT_FALSE(FileExists(fresh));
    } else {
      EXPECT_EQ(ReadFile(target), kUtf16LeBom + book.text);
      EXPECT_EQ(ReadFile(fresh), kUtf16LeBom + book.text);
    }
    EXPECT_EQ(ReadFile(source), book.bytes);
  }
}

TEST(ConvertEbk2File, MissingSourceCreatesNoTarget) {
  TempDir dir;
  EXPECT_EQ(Convert(dir / "missing.ebk2", dir / "missing.txt"), CONVERT_ERR_OPEN_SOURCE);
  EXPECT_FALSE(FileExists(dir / "missing.txt"));
}

TEST(ConvertEbk2File, TargetThatCannotBeCreatedIsOpenTargetFailure) {
  TempDir dir;
  BookSpec recipe;
  recipe.blocks = {Utf16Le("春眠不觉晓")};
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  // A folder already holds the target's name, so no file can be opened there; the second call
  // names a folder that does not exist.
  std::filesystem::create_directory(std::filesystem::path(dir / "folder.txt"));
  EXPECT_EQ(Convert(dir / "book.ebk2", dir / "folder.txt"), CONVERT_ERR_OPEN_TARGET);
  EXPECT_EQ(Convert(dir / "book.ebk2", (std::filesystem::path(dir.path()) / "no-such-folder" / "book.txt").string()), CONVERT_ERR_OPEN_TARGET);
}

TEST(ConvertEbk2File, RefusesTargetThatIsTheSourceUnderAnotherName) {
  TempDir dir;
  BookSpec recipe;
  recipe.blocks = {Utf16Le("白日依山尽，"), Utf16Le("黄河入海流。")};
  const std::string book = BuildBook(recipe);
  const std::string source = dir / "book.ebk2";
  WriteFile(source, book);
  namespace fs = std::filesystem;

  std::vector<std::string> spellings = {source, (fs::path(dir.path()) / "." / "book.ebk2").string(),
                                        fs::relative(fs::path(source)).string()};
  // The file system or missing rights may refuse a link; that spelling is then left out and the
  // rest still run.
  std::error_code ec;
  fs::create_hard_link(fs::path(source), fs::path(dir / "hard.ebk2"), ec);
  if (!ec) spellings.push_back(dir / "hard.ebk2");
  fs::create_symlink(fs::path(source), fs::path(dir / "soft.ebk2"), ec);
  if (!ec) spellings.push_back(dir / "soft.ebk2");
#ifdef _WIN32
  spellings.push_back(dir / "BOOK.EBK2");  // names differ only in case on Windows
#endif

  for (const std::string& target : spellings) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Convert(source, target), CONVERT_ERR_OPEN_TARGET);
    // Opening the target for writing would have emptied the book, so its bytes are checked after
    // each refusal.
    EXPECT_EQ(ReadFile(source), book);
  }
}

TEST(ConvertEbk2File, ConvertsMultiMegabyteChineseBook) {
  std::string utf8;
  while (utf8.size() < 3u << 20) utf8 += testsupport::SampleChineseText();
  const std::string text = Utf16Le(utf8);
  TempDir dir;
  BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(text);
  recipe.chapterCount = 200;
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  ASSERT_EQ(Convert(dir / "book.ebk2", dir / "book.txt"), CONVERT_OK);
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of text.
  EXPECT_TRUE(ReadFile(dir / "book.txt") == kUtf16LeBom + text);
}

// The format's positions are 32-bit signed, but a block area can reach past 2 GiB.
TEST(ConvertEbk2File, ReachesBlockBeyondTwoGigabytes) {
  TempDir dir;
  const std::string a = Utf16Le("举头望明月，"), b = Utf16Le("低头思故乡。");
  const std::string pa = testsupport::Deflate(a), pb = testsupport::Deflate(b);
  // 2147483664, which is 16 past 2^31 and so negative if read as a signed 32-bit number.
  const std::uint32_t far = 0x80000010u;
  BookSpec recipe;
  recipe.blocks = {a};
  // The table lists two blocks though only the first is built into the file; the second is
  // appended at its far offset below.
  recipe.rawIndex = testsupport::IndexTables(1, {{0, static_cast<std::uint32_t>(pa.size())},
                                               {far, static_cast<std::uint32_t>(pb.size())}});
  recipe.blockCountField = 2;
  const std::string head = BuildBook(recipe);
  // The file built so far ends with the first block, so taking its packed size off gives the start
  // of the block area.
  const std::uint64_t areaStart = head.size() - pa.size();

  const std::string source = dir / "sparse.ebk2";
  WriteFile(source, head);
  std::error_code ec;
  // Extends the file to just where the second block must begin; the gap takes little disk space
  // where sparse files are supported.
  std::filesystem::resize_file(std::filesystem::path(source), areaStart + far, ec);
  if (ec) GTEST_SKIP() << "the file system refuses a sparse file: " << ec.message();
  std::FILE* f = std::fopen(source.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  const bool written = std::fwrite(pb.data(), 1, pb.size(), f) == pb.size();
  // fclose stands first so that the file is closed even after a short write; buffered bytes may
  // fail only then.
  if (std::fclose(f) != 0 || !written) GTEST_SKIP() << "the file system refuses a 2 GiB file";

  ASSERT_EQ(Convert(source, dir / "sparse.txt"), CONVERT_OK);
  EXPECT_EQ(ReadFile(dir / "sparse.txt"), kUtf16LeBom + a + b);
}

#ifndef _WIN32
TEST(ConvertEbk2File, ReportsWriteFailureOnFullDisk) {
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  BookSpec recipe;
  recipe.blocks = {Utf16Le("学而时习之")};
  WriteFile(dir / "book.ebk2", BuildBook(recipe));
  // /dev/full can be opened, so the failure comes from writing and not from creating the target.
  EXPECT_EQ(Convert(dir / "book.ebk2", "/dev/full"), CONVERT_ERR_WRITE);
  for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf8, TextEncoding::Utf8Bom})
    EXPECT_EQ(ConvertEbk2File((dir / "book.ebk2").c_str(), "/dev/full", encoding), CONVERT_ERR_WRITE);
}
#endif

}  // namespace
