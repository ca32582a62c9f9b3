// Two runs at once over the same texts (two terminals, a script started twice): each converts every
// good book, and every text ends whole, as one of the two wrote it.
#include "tests/cli/cli_fixture.h"

#include <thread>

#include "base/folder_enumeration.h"

namespace {

constexpr int kBooks = 120;
constexpr int kRounds = 3;

// b1000.ebk2, b1001.ebk2, ...: one order by name and by number.
std::string NumberedName(int i, std::string_view extension) {
  std::string name = "b";
  name += std::to_string(1000 + i);
  name += extension;
  return name;
}
std::string BookName(int i) { return NumberedName(i, ".ebk2"); }
std::string TextName(int i) { return NumberedName(i, ".txt"); }
// What book i of a library holds: its word and its number.
std::string BookText(std::string_view word, int i) {
  std::string text(word);
  text += ' ';
  text += std::to_string(i);
  return text;
}

// Two runs, started together on two threads, each with its own output files.
std::pair<testsupport::ProcessResult, testsupport::ProcessResult> RunTogether(const std::vector<std::string>& one,
                                                                              const std::vector<std::string>& other) {
  testsupport::TempDir scratchOne, scratchOther;
  testsupport::ProcessResult first, second;
  std::thread runner([&] { first = testsupport::RunProcess(one, scratchOne.path()); });
  second = testsupport::RunProcess(other, scratchOther.path());
  runner.join();
  return {first, second};
}

class TwoRunsTest : public CliTest {
protected:
  // Books of one name in both libraries with different texts, so a text shows which run wrote it.
  void WriteLibraries() {
    for (int i = 0; i < kBooks; ++i) {
      WriteBook(Join(InDir("one"), BookName(i)), BookText("first", i));
      WriteBook(Join(InDir("other"), BookName(i)), BookText("second", i));
    }
  }

  static void ExpectBothConvertedEverything(const std::pair<testsupport::ProcessResult, testsupport::ProcessResult>& runs) {
    EXPECT_EQ(runs.first.exitCode, 0) << runs.first.err;
    EXPECT_EQ(runs.first.err, "");
    EXPECT_EQ(runs.second.exitCode, 0) << runs.second.err;
    EXPECT_EQ(runs.second.err, "");
  }

  // Every text is whole and one of the two, and no temporary file is left in folder.
  void ExpectWholeTexts(const std::string& folder, const std::vector<std::string>& firstWords) {
    for (int i = 0; i < kBooks; ++i) {
      const std::string text = ReadBytes(Join(folder, TextName(i)));
      bool whole = false;
      for (const std::string& word : firstWords) whole = whole || text == Utf16Text(BookText(word, i));
      EXPECT_TRUE(whole) << TextName(i) << " holds " << text.size() << " bytes";
    }
    FolderEnumeration listing(folder);
    FolderEntry entry;
    while (listing.Next(entry)) EXPECT_EQ(entry.name.find(".part"), std::string::npos) << entry.name;
  }
};

TEST_F(TwoRunsTest, TwoRunsIntoOneOutputFolderNeverFailAGoodBook) {
  WriteLibraries();
  // Later rounds replace the texts of the rounds before, while the other run looks at them.
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const auto runs = RunTogether({Cli(), "-q", "-j", "2", "-r", InDir("one"), "-o", InDir("out")},
                                  {Cli(), "-q", "-j", "2", "-r", InDir("other"), "-o", InDir("out")});
    ExpectBothConvertedEverything(runs);
    ExpectWholeTexts(InDir("out"), {"first", "second"});
  }
}

TEST_F(TwoRunsTest, TwoRunsOverOneLibraryWithTextsBesideTheBooksNeverFailAGoodBook) {
  WriteLibraries();
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    // One walks the library, the other names its books; each meets the other's texts and temporary files.
    std::vector<std::string> named{Cli(), "-q", "-j", "2"};
    for (int i = 0; i < kBooks; ++i) named.push_back(Join(InDir("one"), BookName(i)));
    const auto runs = RunTogether({Cli(), "-q", "-j", "2", "-r", InDir("one")}, named);
    ExpectBothConvertedEverything(runs);
    ExpectWholeTexts(InDir("one"), {"first"});
  }
}

}  // namespace
