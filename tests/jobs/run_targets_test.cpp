// Where a run's books write, decided as files: one folder however spelled, a book's own file never
// written over, and which names are contested. (Names in ASCII: the process's code page spells them
// all; Chinese names are tried as processes, in tests/cli.)
#include "jobs/run_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/path_rules.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

using nativefiles::BookOf;
using nativefiles::MakeFolder;
using nativefiles::Write;

class RunTargetsTest : public ::testing::Test {
protected:
  std::string At(const std::string& name) const { return dir_ / name; }

  // The targets AssignTargets gives, as names within their folders, and which were contested.
  static std::vector<std::string> Assigned(std::vector<RunBook>& books) {
    AssignTargets(books);
    std::vector<std::string> names;
    for (const RunBook& book : books) names.push_back(FileNameOf(book.target) + (book.nameContested ? " *" : ""));
    return names;
  }

  testsupport::TempDir dir_;
};

const std::string kSep(1, nativefiles::kSeparator);

TEST_F(RunTargetsTest, OneFolderSpelledTwoWaysIsOneFolder) {
  MakeFolder(At("shelf"));
  MakeFolder(At("shelf" + kSep + "sub"));
  Write(At("shelf" + kSep + "a.ebk"), BookOf("甲"));
  Write(At("shelf" + kSep + "a.ebk2"), BookOf("乙"));
  Write(At("lone.ebk"), BookOf("丙"));
  const std::string book = At("shelf" + kSep + "a.ebk");
  struct Case {
    const char* what;
    std::string other;  // the same folder as shelf, spelled otherwise
  };
  const std::vector<Case> cases = {
      {"a dot", At("shelf" + kSep + "." + kSep + "a.ebk2")},
      {"a step down and back", At("shelf" + kSep + "sub" + kSep + ".." + kSep + "a.ebk2")},
      {"a doubled separator", At("shelf" + kSep + kSep + "a.ebk2")},
      {"the very book, named twice", At("shelf" + kSep + "." + kSep + "a.ebk")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<RunBook> books = {{book, MakeTextFileName(book)},
                                  {c.other, MakeTextFileName(c.other)},
                                  {At("lone.ebk"), At("lone.txt")}};
    EXPECT_EQ(Assigned(books), (std::vector<std::string>{"a.txt *", "a (2).txt *", "lone.txt"}));
  }
}

TEST_F(RunTargetsTest, FolderStillToBeMadeIsOneFolderHoweverSpelled) {
  Write(At("a.ebk"), BookOf("甲"));
  Write(At("b.ebk"), BookOf("乙"));
  std::vector<RunBook> books = {{At("a.ebk"), At("new" + kSep + "x.txt")},
                                {At("b.ebk"), At("new" + kSep + "." + kSep + "x.txt")},
                                {At("a.ebk"), At("new" + kSep + "other" + kSep + "x.txt")}};
  EXPECT_EQ(Assigned(books), (std::vector<std::string>{"x.txt *", "x (2).txt *", "x.txt"}));
}

// v.txt is itself a book of the run: whichever comes first, the text of v.ebk2 never lands on it,
// and v.txt's own target (itself) stays, to be refused when it is converted.
TEST_F(RunTargetsTest, BookOfTheRunIsNeverAnotherBooksTargetInEitherOrder) {
  Write(At("v.ebk2"), BookOf("甲"));
  Write(At("v.txt"), BookOf("乙"));
  Write(At("v (2).ebk"), BookOf("丙"));
  const RunBook ebk2{At("v.ebk2"), At("v.txt")};
  const RunBook txt{At("v.txt"), At("v.txt")};
  std::vector<RunBook> first = {ebk2, txt};
  EXPECT_EQ(Assigned(first), (std::vector<std::string>{"v (2).txt *", "v.txt *"}));
  std::vector<RunBook> second = {txt, ebk2};
  EXPECT_EQ(Assigned(second), (std::vector<std::string>{"v.txt *", "v (2).txt *"}));
  // A numbered name that is a book too is passed over, however it is spelled.
  Write(At("v (2).txt"), BookOf("丁"));
  std::vector<RunBook> third = {ebk2, txt, {At("." + kSep + "v (2).txt"), At("w.txt")}};
  EXPECT_EQ(Assigned(third), (std::vector<std::string>{"v (3).txt *", "v.txt *", "w.txt"}));
}

// The folders are numbered on several threads at once: the names and the contested marks are those
// of one thread, with books of one folder together and apart, a numbered name that stands already
// (a hard link to a book of the run, which only its identity tells: asked for first from a helper
// thread when no text of the run stands) and, the second time, a text that stands already.
TEST_F(RunTargetsTest, FoldersNumberedOnManyThreadsGetTheNamesOfOne) {
  std::vector<RunBook> books;
  for (int f = 0; f < 12; ++f) {
    const std::string folder = At(std::string("f").append(std::to_string(f)));
    MakeFolder(folder);
    for (const char* name : {"a.ebk", "a.ebk2", "b.ebk", "a.EBK"}) {
      const std::string book = folder + kSep + name;
      Write(book, BookOf("甲"));
      books.push_back({book, MakeTextFileName(book)});
    }
  }
  // f0's first book again after every other folder's, and a book of f3 that its a (2).txt links to.
  books.push_back({At("f0" + kSep + "a.ebk"), At("f0" + kSep + "a.txt")});
  Write(At("f3" + kSep + "lone.ebk"), BookOf("乙"));
  std::filesystem::create_hard_link(At("f3" + kSep + "lone.ebk"), At("f3" + kSep + "a (2).txt"));
  books.push_back({At("f3" + kSep + "lone.ebk"), At("f3" + kSep + "lone.txt")});

  for (const bool olderText : {false, true}) {
    SCOPED_TRACE(olderText ? "an older text stands" : "every text is new");
    if (olderText) Write(At("f5" + kSep + "b.txt"), "an older text");
    std::vector<RunBook> one = books;
    AssignTargets(one, 1);
    EXPECT_EQ(FileNameOf(one[1].target), "a (2).txt");
    EXPECT_EQ(FileNameOf(one[4 * 3 + 1].target), "a (3).txt");  // f3's a (2).txt is a book of the run
    EXPECT_EQ(FileNameOf(one[4 * 12].target), "a (4).txt");     // f0's a.ebk named a second time
    for (const unsigned workers : {2u, 4u, 15u}) {
      SCOPED_TRACE(workers);
      std::vector<RunBook> many = books;
      AssignTargets(many, workers);
      for (std::size_t i = 0; i < books.size(); ++i) {
        EXPECT_EQ(many[i].target, one[i].target) << books[i].source;
        EXPECT_EQ(many[i].nameContested, one[i].nameContested) << books[i].source;
      }
    }
  }
}

}  // namespace
