// --salvage keeps every block that reads; -t reads every book whole and writes nothing.
#include "tests/cli/cli_fixture.h"

#include <filesystem>

namespace {

// Six blocks "一" .. "六"; the listed ones (from 0) damaged in place.
std::string BookWithDamagedBlocks(const std::vector<int>& damaged) {
  testsupport::BookSpec recipe;
  // Each character becomes a block of its own, so the salvaged text shows block by block what was
  // kept.
  for (const char* text : {"一", "二", "三", "四", "五", "六"}) recipe.blocks.push_back(testsupport::Utf16Le(text));
  std::string bytes = testsupport::BuildBook(recipe);
  const auto blocks = testsupport::LocateBlocks(bytes);
  // The index from 0 picks the block, and its last packed byte is changed. A zlib stream ends with
  // its Adler-32 checksum, so the block still inflates and only the check fails. The XOR keeps the
  // file's length, so the positions located before it stay right for the blocks that follow.
  for (int index : damaged) bytes[blocks[index].filePosition + blocks[index].packedSize - 1] ^= 0x55;
  return bytes;
}

TEST_F(CliTest, SalvageWritesEveryReadableBlockAndCountsTheBookAsFailed) {
  struct Case {
    const char* name;
    std::vector<int> damaged;
    std::string text;
    std::string line;  // blocks counted from 1, as in every other message
  };
  // Damaging indexes 0, 2 and 5 leaves 1, 3 and 4, hence "二四五", while the message counts the lost
  // ones as 1, 3 and 6.
  const std::vector<Case> cases = {
      {"first, middle and last", {0, 2, 5}, "二四五", "3 of 6 blocks damaged and left out (1, 3, 6)"},
      {"one", {3}, "一二三五六", "1 of 6 blocks damaged and left out (4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string book = InDir("book.ebk");
    WriteBytes(book, BookWithDamagedBlocks(c.damaged));
    // Planted once per case: the first run has to replace it, and the run with two jobs then
    // writes over the salvaged text.
    WriteBytes(InDir("book.txt"), "older text");
    for (const char* jobs : {"1", "2"}) {
      const auto run = Run({book, "--salvage", "-j", jobs});
      EXPECT_EQ(run.exitCode, 1);
      // The whole of stderr is compared, so a salvaged book gets one reason line and counts as
      // failed, not converted, although its text was written.
      EXPECT_EQ(Lines(run.err),
                (std::vector<std::string>{"pagewisp-cli: " + book + ": " + c.line, "0 converted, 0 skipped, 1 failed"}));
      EXPECT_EQ(ReadBytes(InDir("book.txt")), Utf16Text(c.text));
    }
  }
}

TEST_F(CliTest, SalvageOfABookWithManyDamagedBlocksKeepsItsLineShort) {
  testsupport::BookSpec recipe;
  for (int i = 0; i < 40; ++i) recipe.blocks.push_back(testsupport::Utf16Le(i % 2 ? "乙" : "甲"));
  std::string bytes = testsupport::BuildBook(recipe);
  const auto blocks = testsupport::LocateBlocks(bytes);
  // Even indexes hold "甲", so all 20 of those are lost and every "乙" stays. On screen they are 1,
  // 3, 5 up to 39: ten are named, ending at 19, and the other ten are only counted.
  for (int i = 0; i < 40; i += 2) bytes[blocks[i].filePosition + blocks[i].packedSize - 1] ^= 0x55;
  const std::string book = InDir("book.ebk");
  WriteBytes(book, bytes);

  const auto run = Run({book, "--salvage"});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(FirstLine(run.err), "pagewisp-cli: " + book +
                                    ": 20 of 40 blocks damaged and left out (1, 3, 5, 7, 9, 11, 13, 15, 17, 19 "
                                    "and 10 more)");
  std::string kept;
  for (int i = 0; i < 20; ++i) kept += "乙";
  EXPECT_EQ(ReadBytes(InDir("book.txt")), Utf16Text(kept));
}

TEST_F(CliTest, VerboseSalvageListsEveryDamagedBlockOnShortLinesOfTheirOwn) {
  testsupport::BookSpec recipe;
  for (int i = 0; i < 40; ++i) recipe.blocks.push_back(testsupport::Utf16Le("字"));
  std::string bytes = testsupport::BuildBook(recipe);
  const auto blocks = testsupport::LocateBlocks(bytes);
  std::vector<int> damaged;
  // Indexes 2 to 39 without 20 make 37 damaged blocks, far more than the ten a reason line names.
  // On screen they run from 3 to 20 and from 22 to 40.
  for (int i = 2; i < 40; ++i) {
    if (i != 20) damaged.push_back(i);
  }
  for (int index : damaged) bytes[blocks[index].filePosition + blocks[index].packedSize - 1] ^= 0x55;
  const std::string book = InDir("book.ebk");
  WriteBytes(book, bytes);

  const auto run = Run({book, "--salvage", "-v"});

  EXPECT_EQ(run.exitCode, 1);
  std::vector<int> listed;
  for (const std::string& line : Lines(run.err)) {
    // rfind with position 0 matches only at the start of the line, so the reason line and the
    // closing count are passed over.
    if (line.rfind("  damaged blocks:", 0) != 0) continue;
    EXPECT_LE(line.size(), 80u) << line;
    std::size_t at = std::string("  damaged blocks:").size();
    while (at < line.size()) {
      std::size_t used = 0;
      // stoi skips the blanks before a number, and used counts them too, so at lands just behind
      // the number. Anything but blanks and numbers in the list would make stoi throw or give a
      // wrong value.
      listed.push_back(std::stoi(line.substr(at), &used) - 1);  // counted from 1 on screen
      at += used;
    }
  }
  // Equal vectors mean that no block is missing, repeated or out of order across the lines.
  EXPECT_EQ(listed, damaged) << run.err;
  // Without -v the list stays in the one reason line.
  const auto quiet = Run({book, "--salvage"});
  EXPECT_EQ(quiet.err.find("  damaged blocks:"), std::string::npos);
}

TEST_F(CliTest, SalvageCannotSaveABookWithoutItsIndex) {
  testsupport::BookSpec recipe;
  recipe.blocks = {testsupport::Utf16Le("甲")};
  // Two bytes 'x' read as a zlib header give 0x7878, or 30840, which is not a multiple of 31 as
  // the format demands. The index is refused at its start, and without it salvage has no blocks to
  // look for.
  recipe.packedIndex = std::string(40, 'x');
  const std::string book = WriteBookSpec(InDir("book.ebk"), recipe);

  const auto run = Run({book, "--salvage"});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(FirstLine(run.err), "pagewisp-cli: " + book + ": not an EBK2 book: the index is not zlib data");
  EXPECT_FALSE(Exists(InDir("book.txt")));
}

TEST_F(CliTest, TestModeReadsEveryBookWholeAndWritesNothing) {
  // Nine characters of two bytes each: the second block holds just the last one.
  const std::string good = WriteBook(InDir("good.ebk"), "学而时习之不亦说乎");  // 18 UTF-16 bytes, 16 per block
  const std::string damaged = InDir("damaged.ebk");
  WriteBytes(damaged, BookWithDamagedBlocks({4}));

  for (const char* flag : {"-t", "--test"}) {
    SCOPED_TRACE(flag);
    const auto run = Run({flag, "-v", good, damaged});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // The damaged book's reason comes twice, once as its own line and again in the closing list of
    // failures. The line for the good book is there because of -v.
    EXPECT_EQ(Lines(run.err), (std::vector<std::string>{
                                  good + ": whole, 2 blocks, 18 bytes of text",
                                  "pagewisp-cli: " + damaged + ": block 5 of 6 fails its checksum (the book is damaged)",
                                  "pagewisp-cli: 1 of 2 books failed:",
                                  "  " + damaged + ": block 5 of 6 fails its checksum (the book is damaged)",
                                  "1 tested whole, 1 failed",
                              }));
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(dir_.path()))) {
      (void)entry;
      ++entries;
    }
    // Only the two books may be in the folder. Both flags share it, so a file left by the first
    // run would also fail the second.
    EXPECT_EQ(entries, 2u) << "test mode wrote a file";
  }
  const auto folder = Run({"-t", "-r", dir_.path()});
  EXPECT_EQ(folder.exitCode, 1);
  EXPECT_EQ(LastLine(folder.err), "1 tested whole, 1 failed");
}

}  // namespace
