// Failing books: the error line of each kind, exit statuses, stopping versus going on.
#include "tests/cli/cli_fixture.h"

#include <functional>

namespace {

using testsupport::BookSpec;

// A book whose only block fails its checksum when inflated.
std::string CorruptBook() {
  BookSpec recipe;
  recipe.blocks = {testsupport::Utf16Le("甲乙丙丁")};
  std::string book = testsupport::BuildBook(recipe);
  const auto blocks = testsupport::LocateBlocks(book);
  book[blocks[0].filePosition + blocks[0].packedSize - 1] ^= 0x55;
  return book;
}

TEST_F(CliTest, EachFailureKindGetsItsOwnErrorLine) {
  struct Case {
    const char* name;
    // Lays out what the case needs in the folder; returns the arguments and the path the line names.
    std::function<std::pair<std::vector<std::string>, std::string>()> arrange;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {"missing book",
       [&] {
         const std::string book = InDir("missing.ebk");
         return std::pair{std::vector<std::string>{book}, book};
       },
       "cannot open the book"},
      {"book cut short",
       [&] {
         const std::string book = InDir("short.ebk");
         BookSpec recipe;
         recipe.blocks = {testsupport::Utf16Le("甲")};
         WriteBytes(book, testsupport::BuildBook(recipe).substr(0, 60));
         return std::pair{std::vector<std::string>{book}, book};
       },
       "the file is cut short"},
      {"corrupt block",
       [&] {
         const std::string book = InDir("corrupt.ebk");
         WriteBytes(book, CorruptBook());
         return std::pair{std::vector<std::string>{book}, book};
       },
       "the data is corrupt"},
      {"block longer than the text buffer",
       [&] {
         BookSpec recipe;
         recipe.blocks = {std::string(65538, 'a')};
         const std::string book = WriteBookSpec(InDir("long.ebk"), recipe);
         return std::pair{std::vector<std::string>{book}, book};
       },
       "out of memory"},
      {"text file in a missing folder (the line still names the book)",
       [&] {
         const std::string book = WriteBook(InDir("good.ebk"), "甲");
         return std::pair{std::vector<std::string>{book, "-o", Join(InDir("no-such-folder"), "x.txt")}, book};
       },
       "cannot create the text file"},
#ifndef _WIN32
      {"text file that cannot be written",
       [&] {
         const std::string book = WriteBook(InDir("full.ebk"), "甲");
         return std::pair{std::vector<std::string>{book, "-o", "/dev/full"}, book};
       },
       "cannot write the text file"},
#endif
      {"folder that does not exist",
       [&] {
         const std::string folder = InDir("no-such-folder");
         return std::pair{std::vector<std::string>{"-r", folder}, folder};
       },
       "cannot open the folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [args, path] = c.arrange();
    const auto run = Run(args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "pagewisp-cli: " + path + ": " + c.reason + "\n");
  }
}

class StopOrGoOn : public CliTest {
protected:
  void SetUp() override {
    books_ = {WriteBook(InDir("a.ebk"), "甲"), InDir("b.ebk"), WriteBook(InDir("c.ebk"), "丙")};
    WriteBytes(books_[1], CorruptBook());
  }
  std::string ErrorLine() const { return "pagewisp-cli: " + books_[1] + ": the data is corrupt\n"; }
  std::vector<std::string> books_;
};

TEST_F(StopOrGoOn, StopsAtTheFirstFailingBookByDefault) {
  const auto run = Run(books_);

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Exists(InDir("a.txt")));
  EXPECT_FALSE(Exists(InDir("c.txt")));
  EXPECT_EQ(run.err, ErrorLine() + "pagewisp-cli: stopped at the first failure; 1 not tried (-k converts them too)\n");
  EXPECT_EQ(run.out, "1 converted, 0 skipped, 1 failed\n");
}

TEST_F(StopOrGoOn, KeepGoingConvertsTheRestAndSumsUpEveryFailure) {
  WriteBytes(InDir("d.ebk"), "shorter than any header");
  std::vector<std::string> args = books_;
  args.push_back(InDir("d.ebk"));
  args.push_back("--keep-going");

  const auto run = Run(args);

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(ReadBytes(InDir("c.txt")), Utf16Text("丙"));
  EXPECT_EQ(run.err, ErrorLine() + "pagewisp-cli: " + InDir("d.ebk") + ": the file is cut short\n" +
                         "pagewisp-cli: 2 of 4 books failed:\n" +  //
                         "  " + books_[1] + ": the data is corrupt\n" +  //
                         "  " + InDir("d.ebk") + ": the file is cut short\n");
  EXPECT_EQ(run.out, "2 converted, 0 skipped, 2 failed\n");
}

TEST_F(StopOrGoOn, QuietKeepGoingPrintsTheErrorLinesAlone) {
  std::vector<std::string> args = books_;
  args.push_back("-qk");

  const auto run = Run(args);

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Exists(InDir("c.txt")));
  EXPECT_EQ(run.err, ErrorLine());
  EXPECT_EQ(run.out, "");
}

}  // namespace
