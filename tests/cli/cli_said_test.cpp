// What a run passes over, changes or refuses is said without -v: the output folder's books left out,
// a folder standing under a text's name, a folder named like a text that the run itself makes, a
// folder the Windows file layer cannot open by its name, and U+FFFD written for UTF-16 that is not
// well formed. A book rewritten while it is read: cli_changed_book_test.cpp.
#include "tests/cli/cli_fixture.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

class SaidTest : public CliTest {
protected:
  static bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(SaidTest, OutputFolderBelowTheWalkedOneNamesTheBooksItLeavesOutWithoutV) {
  const std::string lib = InDir("lib");
  const std::string shelf = Join(lib, "s");
  WriteBook(Join(lib, "a.ebk2"), "甲");
  WriteBook(Join(shelf, "c.ebk2"), "乙");
  WriteBook(Join(Join(shelf, "d"), "e.ebk"), "丙");
  const std::string leftOut = "pagewisp-cli: " + shelf +
                              ": left out with the 2 books in it: it is the output folder (-o), whose files are "
                              "never taken as books\n";
  const std::string verboseLine = shelf + ": passed over, the output folder (-o)\n";
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    bool booksThere;
    bool said;
    bool saidVerbose;
  };
  const Case cases[] = {
      {"books there", {}, true, true, false},
      {"books there, -q", {"-q"}, true, false, false},
      {"only texts there (a rerun)", {}, false, false, false},
      {"only texts there, -v", {"-v"}, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.booksThere) {
      std::remove(Join(shelf, "c.ebk2").c_str());
      std::remove(Join(Join(shelf, "d"), "e.ebk").c_str());
    }
    std::vector<std::string> args = {"-r", lib, "-o", shelf};
    args.insert(args.end(), c.extra.begin(), c.extra.end());

    const auto run = Run(args);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Holds(run.err, leftOut), c.said) << run.err;
    EXPECT_EQ(Holds(run.err, verboseLine), c.saidVerbose) << run.err;
    EXPECT_EQ(ReadBytes(Join(shelf, "a.txt")), Utf16Text("甲"));
    EXPECT_FALSE(Exists(Join(shelf, "c.txt")));  // the run's own folder never gives books
  }
}

// A folder named a.txt is not a text of a.ebk2: --skip-existing must not report the book skipped, and
// no run may put a text in the folder's place.
TEST_F(SaidTest, FolderUnderTheTextsNameFailsTheBookEvenWithSkipExisting) {
  const std::string book = WriteBook(InDir("a.ebk2"), "甲");
  const std::string folder = InDir("a.txt");
  ASSERT_TRUE(MakeDirectories(folder));
  WriteBytes(Join(folder, "keep"), "mine");
  for (const bool skipExisting : {false, true}) {
    SCOPED_TRACE(skipExisting ? "--skip-existing" : "plain");
    std::vector<std::string> args = {book};
    if (skipExisting) args.push_back("--skip-existing");

    const auto run = Run(args);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(FirstLine(run.err), "pagewisp-cli: " + book + ": " + folder + " is a folder") << run.err;
    EXPECT_EQ(LastLine(run.err), "0 converted, 0 skipped, 1 failed");
    EXPECT_TRUE(IsFolder(folder));
    EXPECT_EQ(ReadBytes(Join(folder, "keep")), "mine");
  }
}

// lib/x.txt/ is a folder of books: the run writes texts into a folder of that name, so the text of
// lib/x.ebk2 takes the next free name, on the first run and on a rerun that finds the folder made.
TEST_F(SaidTest, TextNamedLikeAFolderOfTheRunTakesTheNextFreeName) {
  const std::string lib = InDir("lib");
  const std::string sub = Join(lib, "x.txt");
  WriteBook(Join(lib, "x.ebk2"), "甲");
  WriteBook(Join(sub, "b.ebk2"), "乙");
  const std::string out = InDir("out");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string numbered;  // where x.ebk2's text goes
    std::string inFolder;  // where b.ebk2's text goes
  };
  const Case cases[] = {
      {"--keep-tree", {"-r", lib, "-o", out, "--keep-tree"}, Join(out, "x (2).txt"), Join(Join(out, "x.txt"), "b.txt")},
      {"--keep-tree again, the folder made", {"-r", lib, "-o", out, "--keep-tree"}, Join(out, "x (2).txt"),
       Join(Join(out, "x.txt"), "b.txt")},
      {"beside the books", {"-r", lib}, Join(lib, "x (2).txt"), Join(sub, "b.txt")},
  };
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string(c.what) + ", -j " + jobs);
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-j", jobs});

      const auto run = Run(args);

      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(LastLine(run.err), "2 converted, 0 skipped, 0 failed");
      EXPECT_EQ(ReadBytes(c.numbered), Utf16Text("甲"));
      EXPECT_EQ(ReadBytes(c.inFolder), Utf16Text("乙"));
    }
  }
}

// Each block is raw UTF-16LE; the pair split across blocks 3 and 4 is well formed.
TEST_F(SaidTest, Utf8TextSaysHowManyUnpairedSurrogatesBecameReplacementCharacters) {
  const std::string loneHigh = std::string("\x3D\xD8", 2);
  const std::string loneLow = std::string("\x00\xDC", 2);
  const std::string replacement = "\xEF\xBF\xBD";
  testsupport::BookSpec broken;
  broken.blocks = {testsupport::Utf16Le("甲") + loneHigh, testsupport::Utf16Le("A") + loneLow + testsupport::Utf16Le("乙"),
                   testsupport::Utf16Le("B") + loneHigh, std::string("\x00\xDE", 2) + testsupport::Utf16Le("C")};
  testsupport::BookSpec odd;
  odd.blocks = {testsupport::Utf16Le("AB") + "C"};
  const std::string brokenUtf16 = broken.blocks[0] + broken.blocks[1] + broken.blocks[2] + broken.blocks[3];
  struct Case {
    const char* what;
    const testsupport::BookSpec* book;
    std::vector<std::string> args;
    std::string text;  // the text file's bytes
    std::string note;  // after "BOOK: ", or empty: no such line
  };
  const Case cases[] = {
      {"utf-8", &broken, {"--encoding", "utf-8"}, "甲" + replacement + "A" + replacement + "乙B\xF0\x9F\x98\x80" "C",
       "2 unpaired surrogates written as U+FFFD"},
      {"utf-8-bom", &broken, {"--encoding", "utf-8-bom"},
       testsupport::kUtf8Bom + "甲" + replacement + "A" + replacement + "乙B\xF0\x9F\x98\x80" "C",
       "2 unpaired surrogates written as U+FFFD"},
      {"gb18030", &broken, {"--encoding", "gb18030"},
       std::string("\xBC\xD7\x84\x31\xA4\x37" "A" "\x84\x31\xA4\x37\xD2\xD2" "B" "\x94\x39\xFC\x36" "C"),
       "2 unpaired surrogates written as U+FFFD"},
      {"utf-8, -q", &broken, {"--encoding", "utf-8", "-q"},
       "甲" + replacement + "A" + replacement + "乙B\xF0\x9F\x98\x80" "C", ""},
      {"utf-16le keeps the units as they are", &broken, {}, testsupport::kUtf16LeBom + brokenUtf16, ""},
      {"an odd last byte", &odd, {"--encoding", "utf-8"}, "AB" + replacement, "1 odd byte written as U+FFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string book = WriteBookSpec(InDir("s.ebk2"), *c.book);
    std::vector<std::string> args = {book};
    args.insert(args.end(), c.args.begin(), c.args.end());

    const auto run = Run(args);

    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(InDir("s.txt")), c.text);
    const std::string line = "pagewisp-cli: " + book + ": ";
    EXPECT_EQ(Holds(run.err, line), !c.note.empty()) << run.err;
    if (!c.note.empty()) {
      EXPECT_EQ(FirstLine(run.err), line + c.note);
    }
  }
}

#ifdef _WIN32

// The layer drops a trailing dot or blank from every name it is given, except behind \\?\, which
// needs a full path.
std::string Unparsed(const std::string& folder, const std::string& name) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(folder.c_str(), sizeof full, full, nullptr);
  return "\\\\?\\" + std::string(full, length) + "\\" + name;
}

// "d." and "d " stand beside "d": listing them by path would list d again (and their files would open
// d's), so each is named as a folder that cannot be listed, and d's book is converted once.
TEST_F(SaidTest, FoldersTheWindowsFileLayerCannotOpenByNameAreNamedAsFailures) {
  const std::string lib = InDir("lib");
  WriteBook(Join(Join(lib, "d"), "one.ebk2"), "甲");
  const char* const oddNames[] = {"d.", "d "};
  for (const char* name : oddNames) {
    const std::string folder = Unparsed(lib, name);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << GetLastError();
    testsupport::BookSpec recipe;
    recipe.blocks = {testsupport::Utf16Le("乙")};
    WriteBytes(folder + "\\two.ebk2", testsupport::BuildBook(recipe));
  }

  const auto run = Run({"-r", lib});

  EXPECT_EQ(run.exitCode, 1);
  const std::string d = Join(lib, "d");
  EXPECT_TRUE(Holds(run.err, "pagewisp-cli: " + d + " : cannot list the folder: its name ends in a blank, which the "
                                 "Windows file layer drops (its path leads to " + d + ")\n"))
      << run.err;
  EXPECT_TRUE(Holds(run.err, "pagewisp-cli: " + d + ".: cannot list the folder: its name ends in a dot, which the "
                                 "Windows file layer drops (its path leads to " + d + ")\n"))
      << run.err;
  EXPECT_EQ(LastLine(run.err), "1 converted, 0 skipped, 0 failed, 2 folders failed");
  EXPECT_EQ(ReadBytes(Join(d, "one.txt")), Utf16Text("甲"));
  EXPECT_FALSE(Exists(Join(d, "two.txt")));
  for (const char* name : oddNames) {
    const std::string folder = Unparsed(lib, name);
    EXPECT_FALSE(Exists(folder + "\\two.txt"));
    // The fixture's cleanup reaches these only by the same prefix.
    DeleteFileA((folder + "\\two.ebk2").c_str());
    RemoveDirectoryA(folder.c_str());
  }
}

#else

// On POSIX every listed name opens as it is: the same folders are entered like any other.
TEST_F(SaidTest, FoldersNamedWithATrailingDotOrBlankAreEnteredOnPosix) {
  const std::string lib = InDir("lib");
  for (const char* name : {"d", "d.", "d "}) WriteBook(Join(Join(lib, name), "one.ebk2"), name);

  const auto run = Run({"-r", lib});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  for (const char* name : {"d", "d.", "d "}) EXPECT_EQ(ReadBytes(Join(Join(lib, name), "one.txt")), Utf16Text(name));
}

#endif

}  // namespace
