// Nothing half-written: a text appears only whole, an older text survives a failing book, no
// temporary file outlives the run, and --skip-existing resumes a run safely.
#include "tests/cli/cli_fixture.h"
#include "tests/support/half_damaged_book.h"

#include <algorithm>
#include <filesystem>

namespace {

// Directory iteration has no promised order, so the names are sorted to let a test compare them
// with a written list. Every entry counts, whatever its name or kind, so a leftover temporary file
// shows up without the test knowing how such files are named.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(folder))) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(CliTest, FailingBookLeavesNoPartialTextAndAnOlderTextUntouched) {
  const std::string book = InDir("half.ebk");
  // The failure expected below is in block 2 of 2, so the run gets past block 1 before it finds
  // the damage. That is the moment when a half-written text could be left in place.
  WriteBytes(book, testsupport::HalfDamagedBook());
  for (const char* encoding : {"utf-16le", "utf-8"}) {
    for (const bool olderText : {false, true}) {
      SCOPED_TRACE(std::string(encoding) + (olderText ? ", older text" : ", no text yet"));
      // Each round starts from a known state: a text left by the round before would spoil the "no
      // text yet" case. Removing a file that is not there, as in the first round, is no error.
      std::filesystem::remove(std::filesystem::path(InDir("half.txt")));
      if (olderText) WriteBytes(InDir("half.txt"), "older text");

      const auto run = Run({book, "--encoding", encoding});

      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(FirstLine(run.err), "pagewisp-cli: " + book + ": block 2 of 2 fails its checksum (the book is damaged)");
      if (olderText) {
        EXPECT_EQ(ReadBytes(InDir("half.txt")), "older text");
        EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"half.ebk", "half.txt"}));
      } else {
        EXPECT_EQ(FolderEntries(dir_.path()), std::vector<std::string>{"half.ebk"});
      }
    }
  }
}

TEST_F(CliTest, ConvertedBookReplacesAnOlderTextAndLeavesNoTemporaryFile) {
  const std::string book = WriteBook(InDir("a.ebk"), "新");
  WriteBytes(InDir("a.txt"), std::string(100000, 'x'));  // longer than the new text: nothing of it may remain

  const auto run = Run({book});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(InDir("a.txt")), Utf16Text("新"));
  EXPECT_EQ(FolderEntries(dir_.path()), (std::vector<std::string>{"a.ebk", "a.txt"}));
}

#ifndef _WIN32  // Windows paths stop at 260 characters in all; the limit there is the path's
// Both names take 247 + 4 = 251 bytes, which leaves 4 below 255, too few for a temporary name that
// adds a longer suffix to the text's name.
TEST_F(CliTest, BookWhoseNameIsNearTheFileSystemsLimitStillGetsItsText) {
  // 251 bytes of book name, 251 of text name: a temporary name built around it would pass 255.
  const std::string stem(247, 'n');
  const std::string book = WriteBook(InDir(stem + ".ebk"), "长");

  const auto run = Run({book});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(InDir(stem + ".txt")), Utf16Text("长"));
}
#endif

TEST_F(CliTest, SkipExistingResumesARunWithoutRedoingOrLosingTexts) {
  const std::string lib = InDir("lib");
  // Each book's text is its own file name, so a text delivered under the wrong name would be
  // noticed.
  for (const char* name : {"a.ebk", "b.ebk", "c.ebk"}) WriteBook(Join(lib, name), name);
  // An earlier run that converted a, then was stopped.
  MakeDirectories(InDir("out"));
  // No book here converts to these bytes, so finding them unchanged afterwards proves that a was
  // skipped and not converted again.
  WriteBytes(Join(InDir("out"), "a.txt"), "from the first run");

  const auto run = Run({"-r", lib, "-o", InDir("out"), "--skip-existing", "-v", "-j", "2"});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The lines are compared in order, so with two jobs the messages must still follow the order of
  // the books, whichever conversion ends first.
  EXPECT_EQ(Lines(run.err), (std::vector<std::string>{
                                Join(lib, "a.ebk") + ": skipped, " + Join(InDir("out"), "a.txt") + " exists",
                                Join(lib, "b.ebk") + " -> " + Join(InDir("out"), "b.txt"),
                                Join(lib, "c.ebk") + " -> " + Join(InDir("out"), "c.txt"),
                                "2 converted, 1 skipped, 0 failed",
                            }));
  EXPECT_EQ(ReadBytes(Join(InDir("out"), "a.txt")), "from the first run");
  EXPECT_EQ(ReadBytes(Join(InDir("out"), "c.txt")), Utf16Text("c.ebk"));
}

TEST_F(CliTest, SameBookNamedTwiceGetsTwoTextsAndVerboseShowsTheNameUsed) {
  const std::string book = WriteBook(InDir("a.ebk"), "甲");

  const auto run = Run({book, book, "-v"});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The first mention takes a.txt, so the second gets "a (2).txt" instead of overwriting it; each
  // mention counts as a converted book in the closing line.
  EXPECT_EQ(Lines(run.err), (std::vector<std::string>{book + " -> " + InDir("a.txt"),
                                                       book + " -> " + InDir("a (2).txt"),
                                                       "2 converted, 0 skipped, 0 failed"}));
  EXPECT_EQ(ReadBytes(InDir("a (2).txt")), Utf16Text("甲"));
}

}  // namespace
