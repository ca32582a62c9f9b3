// Two instances of the desktop program at once, each running its job as a process of its own: into one
// target folder, or over one pick of books whose texts go beside them. Neither fails a good book, and
// every text ends whole, as one of the two wrote it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/folder_enumeration.h"
#include "base/path_rules.h"
#include "tests/cli/run_process.h"
#include "tests/jobs/native_files.h"
#include "tests/support/built_program.h"
#include "tests/support/ebk2_builder.h"

namespace {

constexpr int kBooks = 120;
constexpr int kRounds = 3;

std::string Runner() { return testsupport::BuiltProgramPath(PAGEWISP_DESKTOP_JOB_RUNNER); }

std::string Numbered(int i, std::string_view extension) {
  std::string name = "b";
  name += std::to_string(1000 + i);
  name += extension;
  return name;
}

std::string BookText(std::string_view word, int i) {
  std::string text(word);
  text += ' ';
  text += std::to_string(i);
  return text;
}

class TwoInstancesTest : public ::testing::Test {
protected:
  std::string In(std::string_view name) const { return JoinPath(dir_.path(), name); }

  // Books of one name in both libraries with different texts, so a text shows which instance wrote it.
  void WriteLibraries() {
    nativefiles::MakeFolder(In("one"));
    nativefiles::MakeFolder(In("other"));
    nativefiles::MakeFolder(In("out"));
    for (int i = 0; i < kBooks; ++i) {
      nativefiles::Write(JoinPath(In("one"), Numbered(i, ".ebk2")), nativefiles::BookOf(BookText("first", i)));
      nativefiles::Write(JoinPath(In("other"), Numbered(i, ".ebk2")), nativefiles::BookOf(BookText("second", i)));
    }
  }

  // Both started together on two threads, each with its own output files; neither fails a book.
  static void RunBothAtOnce(std::vector<std::string> one, std::vector<std::string> other) {
    one.insert(one.begin(), Runner());
    other.insert(other.begin(), Runner());
    testsupport::TempDir scratchOne, scratchOther;
    testsupport::ProcessResult first, second;
    std::thread runner([&] { first = testsupport::RunProcess(one, scratchOne.path()); });
    second = testsupport::RunProcess(other, scratchOther.path());
    runner.join();
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_EQ(second.out, "");
  }

  // Every text in folder is whole and one of the two, and no temporary file is left there.
  static void ExpectWholeTexts(const std::string& folder, const std::vector<std::string>& words) {
    for (int i = 0; i < kBooks; ++i) {
      const std::string text = nativefiles::Read(JoinPath(folder, Numbered(i, ".txt")));
      bool whole = false;
      for (const std::string& word : words) whole = whole || text == nativefiles::TextFileOf(BookText(word, i));
      EXPECT_TRUE(whole) << Numbered(i, ".txt") << " holds " << text.size() << " bytes";
    }
    FolderEnumeration listing(folder);
    FolderEntry entry;
    while (listing.Next(entry)) EXPECT_EQ(entry.name.find(".part"), std::string::npos) << entry.name;
  }

  testsupport::TempDir dir_;
};

TEST_F(TwoInstancesTest, TwoDirectoryRunsIntoOneTargetFolderNeverFailAGoodBook) {
  WriteLibraries();
  // Later rounds replace the texts of the rounds before, while the other instance looks at them.
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    RunBothAtOnce({"folder", In("one"), In("out")}, {"folder", In("other"), In("out")});
    ExpectWholeTexts(In("out"), {"first", "second"});
  }
}

TEST_F(TwoInstancesTest, TwoPicksOfOneLibraryWithTextsBesideTheBooksNeverFailAGoodBook) {
  WriteLibraries();
  std::vector<std::string> pick{"pick"};
  for (int i = 0; i < kBooks; ++i) pick.push_back(JoinPath(In("one"), Numbered(i, ".ebk2")));
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    RunBothAtOnce(pick, pick);
    ExpectWholeTexts(In("one"), {"first"});
  }
}

}  // namespace
