// The detailed conversion: where and why a book fails, the three kinds of target, and leaving
// damaged blocks out.
#include "engine/book_conversion.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "tests/engine/damaged_books.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

namespace {

using enginetest::BookCase;
using enginetest::TargetAfter;
using testsupport::BookSpec;
using testsupport::BuildBook;
using testsupport::Deflate;
using testsupport::FileExists;
using testsupport::kUtf16LeBom;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Utf16Le;
using testsupport::WriteFile;

// U+FFFD, the replacement character, as its three UTF-8 bytes.
const std::string kFffd = "\xEF\xBF\xBD";

#ifdef _WIN32
constexpr int kNoSuchFolder = 3;  // ERROR_PATH_NOT_FOUND
#else
// POSIX gives the same code for a missing folder as for a missing file; Windows tells them apart.
constexpr int kNoSuchFolder = ENOENT;
#endif

// The target borrows the characters of path, so the string must outlive its use; a temporary built
// inside the call to Convert lasts until that call returns.
ConvertTarget ToPath(const std::string& path) {
  ConvertTarget target;
  target.path = path.c_str();
  return target;
}

// Only stream is set here and only path in ToPath; a ConvertTarget with neither asks for a test
// run.
ConvertTarget ToStream(std::FILE* stream) {
  ConvertTarget target;
  target.stream = stream;
  return target;
}

ConvertDetails Convert(const std::string& source, const ConvertTarget& target, bool salvage = false,
                       TextEncoding encoding = TextEncoding::Utf16Le) {
  ConvertOptions options;
  options.salvage = salvage;
  options.encoding = encoding;
  return ConvertEbk2Book(source.c_str(), target, options);
}

// Also checks success, as CONVERT_OK with None for step and fault. The default of -1 for
// blockIndex asserts that no single block is blamed.
void ExpectFailure(const ConvertDetails& got, ConvertResult result, ConvertStep step, ConvertFault fault,
                   int blockIndex = -1) {
  EXPECT_EQ(got.result, result);
  EXPECT_EQ(got.step, step);
  EXPECT_EQ(got.fault, fault);
  EXPECT_EQ(got.blockIndex, blockIndex);
}

// Every damaged book names its step and fault, the same onto a file and in a test run; salvage
// leaves out a damaged block but can do nothing for a header or an index.
TEST(ConvertEbk2Book, NamesStepAndFaultOfEachDamagedBook) {
  for (const BookCase& book : enginetest::DamagedBooks()) {
    SCOPED_TRACE(book.name);
    TempDir dir;
    const std::string source = dir / "book.ebk2";
    WriteFile(source, book.bytes);

    const ConvertDetails onFile = Convert(source, ToPath(dir / "book.txt"));
    ExpectFailure(onFile, book.expected, book.step, book.fault, book.blockIndex);
    // The fault lies in the book's bytes, so no system error may be reported, not even where the
    // file ends early.
    EXPECT_EQ(onFile.systemError, 0);
    // The list is filled only under salvage; without it blockIndex alone names the block.
    EXPECT_TRUE(onFile.damagedBlocks.empty());
    if (book.target == TargetAfter::BomAndEarlier) {
      EXPECT_EQ(ReadFile(dir / "book.txt"), kUtf16LeBom + book.text);
      // textBytes leaves out the byte order mark: it equals the size of the UTF-16LE text alone.
      EXPECT_EQ(onFile.textBytes, book.text.size());
    }

    const ConvertDetails tested = Convert(source, ConvertTarget{});
    ExpectFailure(tested, book.expected, book.step, book.fault, book.blockIndex);
    EXPECT_EQ(tested.textBytes, onFile.textBytes);
    EXPECT_EQ(tested.blockCount, onFile.blockCount);

    // Salvage still reports the failure's own code, step and fault, so a caller can tell a
    // salvaged book from a whole one.
    const ConvertDetails salvaged = Convert(source, ConvertTarget{}, true);
    ExpectFailure(salvaged, book.expected, book.step, book.fault, book.blockIndex);
    // Each of these books has one damaged block at most, so the list holds just its index.
    if (book.step == ConvertStep::Block) {
      EXPECT_EQ(salvaged.damagedBlocks, std::vector<int>{book.blockIndex});
    } else {
      EXPECT_TRUE(salvaged.damagedBlocks.empty());
    }
  }
}

TEST(ConvertEbk2Book, ReportsNoFaultForEdgeBooks) {
  for (const BookCase& book : enginetest::EdgeBooks()) {
    SCOPED_TRACE(book.name);
    TempDir dir;
    WriteFile(dir / "book.ebk2", book.bytes);
    // Salvage is on to show that it finds nothing to leave out in a well-formed book, even with an
    // empty block, an odd length or stray bytes after a stream.
    const ConvertDetails got = Convert(dir / "book.ebk2", ToPath(dir / "book.txt"), true);
    ExpectFailure(got, CONVERT_OK, ConvertStep::None, ConvertFault::None);
    EXPECT_EQ(got.textBytes, book.text.size());
    EXPECT_TRUE(got.damagedBlocks.empty());
  }
}

// Six blocks, the second and the fifth damaged in different ways.
struct SalvageBook {
  std::vector<std::string> blocks;
  std::string bytes;
};

// blocks needs at least five entries, since 1 and 4 are damaged. The returned blocks keep the
// plain text of all, damaged ones included, for the tests to build what they expect.
SalvageBook MakeSalvageBook(std::vector<std::string> blocks) {
  std::vector<std::string> packed;
  for (const std::string& block : blocks) packed.push_back(Deflate(block));
  // A zlib stream ends with its Adler-32 checksum, so the data still unpacks but the check fails.
  packed[1] = enginetest::FlipLastByte(packed[1]);
  // Three bytes hold the two-byte zlib header and one byte of data, so the stream ends early.
  packed[4] = packed[4].substr(0, 3);
  BookSpec recipe;
  recipe.packedBlocks = packed;
  return {std::move(blocks), BuildBook(recipe)};
}

TEST(ConvertEbk2Book, SalvageLeavesOutDamagedBlocksAndReportsTheFirst) {
  std::vector<std::string> blocks;
  for (const char* line : {"甲：一", "乙：二", "丙：三", "丁：四", "戊：五", "己：六"}) blocks.push_back(Utf16Le(line));
  const SalvageBook book = MakeSalvageBook(blocks);
  const std::string good = blocks[0] + blocks[2] + blocks[3] + blocks[5];
  TempDir dir;
  WriteFile(dir / "book.ebk2", book.bytes);

  const ConvertDetails got = Convert(dir / "book.ebk2", ToPath(dir / "book.txt"), true);
  // Two blocks are damaged, yet step, fault and blockIndex describe the first; the cut-short block
  // 4 appears only in damagedBlocks.
  ExpectFailure(got, CONVERT_ERR_DATA, ConvertStep::Block, ConvertFault::ChecksumMismatch, 1);
  EXPECT_EQ(got.damagedBlocks, (std::vector<int>{1, 4}));
  // Counts the blocks in the book, not the four that were written.
  EXPECT_EQ(got.blockCount, 6);
  EXPECT_EQ(got.textBytes, good.size());
  EXPECT_EQ(ReadFile(dir / "book.txt"), kUtf16LeBom + good);

  const ConvertDetails tested = Convert(dir / "book.ebk2", ConvertTarget{}, true);
  EXPECT_EQ(tested.damagedBlocks, got.damagedBlocks);
  EXPECT_EQ(tested.textBytes, good.size());

  // Without salvage the first damaged block ends the text.
  const ConvertDetails stopped = Convert(dir / "book.ebk2", ToPath(dir / "stopped.txt"));
  ExpectFailure(stopped, CONVERT_ERR_DATA, ConvertStep::Block, ConvertFault::ChecksumMismatch, 1);
  EXPECT_EQ(ReadFile(dir / "stopped.txt"), kUtf16LeBom + blocks[0]);
}

// Half a surrogate pair on each side of a block left out must not join into one character.
TEST(ConvertEbk2Book, SalvageInUtf8ReplacesSurrogatesCutByADroppedBlock) {
  // The bytes of D840 and DC00, which together would make U+20000. The explicit length is needed
  // because the second string begins with a zero byte.
  const std::string high("\x40\xD8", 2), low("\x00\xDC", 2);
  const SalvageBook book =
      MakeSalvageBook({Utf16Le("甲") + high, Utf16Le("乙"), low + Utf16Le("丙"), Utf16Le("丁"), Utf16Le("戊"), Utf16Le("己")});
  TempDir dir;
  WriteFile(dir / "book.ebk2", book.bytes);
  const ConvertDetails got = Convert(dir / "book.ebk2", ToPath(dir / "book.txt"), true, TextEncoding::Utf8);
  // Block 1 between the halves is dropped, so each half becomes its own U+FFFD; 乙 and 戊 are
  // missing from the text.
  EXPECT_EQ(got.damagedBlocks, (std::vector<int>{1, 4}));
  EXPECT_EQ(ReadFile(dir / "book.txt"), "甲" + kFffd + kFffd + "丙丁己");
}

// Blocks of 64 bytes are small enough for a text of modest length to span several.
std::string SmallBook(const std::string& text) {
  BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(text, 64);
  return BuildBook(recipe);
}

TEST(ConvertEbk2Book, TestRunReadsEveryBlockAndWritesNothing) {
  const std::string text = Utf16Le(testsupport::SampleChineseText());
  TempDir dir;
  WriteFile(dir / "book.ebk2", SmallBook(text));
  const std::string finalPath = dir / "book.txt";
  ConvertTarget none;
  // A test run may still name a final path, but no file may appear there.
  none.finalPath = finalPath.c_str();
  for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf8}) {
    const ConvertDetails got = Convert(dir / "book.ebk2", none, false, encoding);
    ExpectFailure(got, CONVERT_OK, ConvertStep::None, ConvertFault::None);
    // Counted in UTF-16 bytes whatever the encoding asked for, so both passes expect the same
    // number.
    EXPECT_EQ(got.textBytes, text.size());
    // Rounds up: 128 bytes give 2 blocks, 129 give 3.
    EXPECT_EQ(got.blockCount, static_cast<int>((text.size() + 63) / 64));
  }
  // One entry in the folder, the book itself, shows that neither a text file nor a temporary one
  // was left.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// The stream gets the whole text, flushed, and stays the caller's: still open afterwards.
TEST(ConvertEbk2Book, StreamTargetIsWrittenFlushedAndLeftOpen) {
  const std::string text = Utf16Le(testsupport::SampleChineseText());
  TempDir dir;
  WriteFile(dir / "book.ebk2", SmallBook(text));
  for (TextEncoding encoding : {TextEncoding::Utf16Le, TextEncoding::Utf8Bom}) {
    const std::string path = dir / "out.txt";
    std::FILE* stream = std::fopen(path.c_str(), "wb");
    ASSERT_NE(stream, nullptr);
    const ConvertDetails got = Convert(dir / "book.ebk2", ToStream(stream), false, encoding);
    ExpectFailure(got, CONVERT_OK, ConvertStep::None, ConvertFault::None);
    EXPECT_EQ(got.textBytes, text.size());
    const std::string expected = encoding == TextEncoding::Utf16Le
                                     ? kUtf16LeBom + text
                                     : testsupport::kUtf8Bom + std::string(testsupport::SampleChineseText());
    // Read while the stream is still open, so text left in its buffer would be missing here.
    EXPECT_EQ(ReadFile(path), expected) << "not flushed";
    // Only an open stream takes more text, and it must land right behind the book's.
    EXPECT_GE(std::fputs("end", stream), 0);
    ASSERT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(ReadFile(path), expected + "end");
  }
}

// The book is refused as its own text file under every name it may come as, and left whole.
TEST(ConvertEbk2Book, RefusesEveryTargetThatIsTheBook) {
  TempDir dir;
  const std::string source = dir / "book.ebk2";
  const std::string book = SmallBook(Utf16Le("白日依山尽，黄河入海流。"));
  WriteFile(source, book);
  const std::string temporary = dir / "book.txt.partial";

  // Append mode opens the book without emptying it, as wb would.
  std::FILE* appending = std::fopen(source.c_str(), "ab");
  ASSERT_NE(appending, nullptr);
  std::FILE* other = std::fopen((dir / "other.txt").c_str(), "wb");
  ASSERT_NE(other, nullptr);
  struct Case {
    const char* name;
    ConvertTarget target;
  };
  ConvertTarget path = ToPath(source), finalOfPath = ToPath(temporary), finalOfStream = ToStream(other),
                stream = ToStream(appending), finalOfNone;
  // In these three targets finalPath alone points at the book; the path or stream, where there is
  // one, is another file.
  finalOfPath.finalPath = finalOfStream.finalPath = finalOfNone.finalPath = source.c_str();
  for (const Case& c : {Case{"path", path}, Case{"final path of a path", finalOfPath},
                        Case{"final path of a stream", finalOfStream}, Case{"stream", stream},
                        Case{"final path of a test run", finalOfNone}}) {
    SCOPED_TRACE(c.name);
    ExpectFailure(Convert(source, c.target), CONVERT_ERR_OPEN_TARGET, ConvertStep::CreateTarget, ConvertFault::SameFile);
    // The refusal must come before the target is created.
    EXPECT_FALSE(FileExists(temporary));
  }
  std::fclose(appending);
  std::fclose(other);
  EXPECT_EQ(ReadFile(source), book);
  EXPECT_EQ(ReadFile(dir / "other.txt"), "");
}

// The system's reason travels with a target that cannot be created.
TEST(ConvertEbk2Book, CarriesSystemErrorOfUncreatableTarget) {
  TempDir dir;
  WriteFile(dir / "book.ebk2", SmallBook(Utf16Le("春眠不觉晓")));
  struct Case {
    std::string target;
    int error;
  };
  std::vector<Case> cases = {{(std::filesystem::path(dir.path()) / "missing" / "book.txt").string(), kNoSuchFolder}};
#ifndef _WIN32
  // Root writes into a read-only folder all the same.
  if (geteuid() != 0) {
    std::filesystem::create_directory(dir / "locked");
    // Without write permission on the folder the file cannot be created, which gives EACCES.
    chmod((dir / "locked").c_str(), 0555);
    cases.push_back({dir / "locked/book.txt", EACCES});
  }
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const ConvertDetails got = Convert(dir / "book.ebk2", ToPath(c.target));
    ExpectFailure(got, CONVERT_ERR_OPEN_TARGET, ConvertStep::CreateTarget, ConvertFault::SystemError);
    EXPECT_EQ(got.systemError, c.error);
    EXPECT_FALSE(FileExists(c.target));
  }
}

TEST(ConvertEbk2Book, CarriesSystemErrorOfMissingSource) {
  TempDir dir;
  const ConvertDetails got = Convert(dir / "missing.ebk2", ToPath(dir / "missing.txt"));
  ExpectFailure(got, CONVERT_ERR_OPEN_SOURCE, ConvertStep::OpenSource, ConvertFault::SystemError);
  EXPECT_EQ(got.systemError, 2);  // ENOENT, and ERROR_FILE_NOT_FOUND on Windows
  // The source is opened first, so a missing one leaves no empty text file behind.
  EXPECT_FALSE(FileExists(dir / "missing.txt"));
}

#ifndef _WIN32
// Small text waits in the stream's buffer and fails at the flush, large text while it is written.
TEST(ConvertEbk2Book, StreamThatCannotBeWrittenIsWriteFailureWithSystemError) {
  // /dev/full opens like a file but refuses each write with ENOSPC.
  if (!FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string large;
  while (large.size() < 100000) large += Utf16Le(testsupport::SampleChineseText());
  TempDir dir;
  for (const std::string& text : {Utf16Le("学而时习之"), large}) {
    SCOPED_TRACE(std::to_string(text.size()) + " bytes of text");
    BookSpec recipe;
    recipe.blocks = testsupport::SplitBlocks(text);
    WriteFile(dir / "book.ebk2", BuildBook(recipe));
    std::FILE* full = std::fopen("/dev/full", "wb");
    ASSERT_NE(full, nullptr);
    // Salvage leaves out damaged blocks only; a failed write must still end the conversion as a
    // failure.
    const ConvertDetails got = Convert(dir / "book.ebk2", ToStream(full), true);
    ExpectFailure(got, CONVERT_ERR_WRITE, ConvertStep::WriteTarget, ConvertFault::SystemError);
    EXPECT_EQ(got.systemError, ENOSPC);
    std::fclose(full);
  }
}
#endif

}  // namespace
