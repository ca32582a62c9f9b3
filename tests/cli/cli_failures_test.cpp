// Failing books: the error line of each kind, exit statuses, going on versus stopping.
#include "tests/cli/cli_fixture.h"

#include <functional>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using testsupport::BookSpec;

// A book whose only block fails its checksum when inflated.
std::string CorruptBook() {
  BookSpec recipe;
  recipe.blocks = {testsupport::Utf16Le("甲乙丙丁")};
  std::string book = testsupport::BuildBook(recipe);
  const auto blocks = testsupport::LocateBlocks(book);
  // A zlib stream ends with its Adler-32 checksum, so changing the last packed byte leaves the
  // compressed data readable and makes just the check at the end fail. XOR with a nonzero value is
  // certain to change the byte, whatever it was.
  book[blocks[0].filePosition + blocks[0].packedSize - 1] ^= 0x55;
  return book;
}

// Five blocks, the file cut inside the third.
std::string BookCutInsideBlockThree() {
  BookSpec recipe;
  // Ten characters of two bytes each make 20 bytes, and pieces of 4 bytes give the five blocks
  // that the expected "block 3 of 5" counts.
  recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le("一二三四五六七八九十"), 4);
  std::string book = testsupport::BuildBook(recipe);
  const auto blocks = testsupport::LocateBlocks(book);
  // Index 2 is the third block, counted from zero. The + 1 keeps its first byte, so the cut falls
  // inside the block and not on the boundary after the second.
  return book.substr(0, blocks[2].filePosition + 1);
}

// Each case lays out its own files just before its run, and all cases share one folder, so every
// case needs file names of its own. The check after the loop depends on the /dev/full case having
// run.
TEST_F(CliTest, EachFailureKindGetsItsOwnPreciseReason) {
  struct Case {
    const char* name;
    // Lays out what the case needs in the folder; returns the arguments and the path the line names.
    std::function<std::pair<std::vector<std::string>, std::string>()> arrange;
    // The reason; {target} stands for the text file the line names.
    std::string reason;
  };
  const std::string target = InDir("x.txt");
  // For cases where the book is the sole argument and also the path the error line starts with.
  auto one = [](const std::string& book) { return std::pair{std::vector<std::string>{book}, book}; };
  const std::vector<Case> cases = {
      {"missing book", [&] { return one(InDir("missing.ebk")); },
       "cannot open the book: " + SystemErrorText(
#ifdef _WIN32
                                      ERROR_FILE_NOT_FOUND
#else
                                      ENOENT
#endif
                                      )},
      {"file shorter than the header",
       [&] {
         // These 23 bytes are well under the 104 of the header, and being printable they also
         // bring out the hint about plain text.
         WriteBytes(InDir("short.ebk"), "shorter than any header");
         return one(InDir("short.ebk"));
       },
       "not an EBK2 book: the file is shorter than the 104-byte header (it looks like plain text)"},
      {"index that is not zlib data",
       [&] {
         BookSpec recipe;
         recipe.blocks = {testsupport::Utf16Le("甲")};
         // The letter x is 0x78, a valid first byte of a zlib stream, but the first two bytes read
         // as 0x7878 = 30840, which is not a multiple of 31 as a zlib header must be. Inflating
         // therefore fails at the start of the index.
         recipe.packedIndex = std::string(40, 'x');
         return one(WriteBookSpec(InDir("plain.ebk"), recipe));
       },
       "not an EBK2 book: the index is not zlib data"},
      {"book cut inside its third block",
       [&] {
         WriteBytes(InDir("cut.ebk"), BookCutInsideBlockThree());
         return one(InDir("cut.ebk"));
       },
       "the file ends before block 3 of 5 (the book is cut short)"},
      {"corrupt block",
       [&] {
         WriteBytes(InDir("corrupt.ebk"), CorruptBook());
         return one(InDir("corrupt.ebk"));
       },
       "block 1 of 1 fails its checksum (the book is damaged)"},
      {"block longer than the text buffer",
       [&] {
         BookSpec recipe;
         // The good first block shows that the message counts to the failing one. The second is
         // two bytes over the limit of 65536, an even length, so no UTF-16 unit is cut and size is
         // the one thing wrong.
         recipe.blocks = {testsupport::Utf16Le("甲"), std::string(65538, 'a')};
         return one(WriteBookSpec(InDir("long.ebk"), recipe));
       },
       "block 2 of 2 inflates to more than 65536 bytes (the book is damaged)"},
      {"text file in a missing folder (the line names the book, the reason the text file)",
       [&] {
         const std::string book = WriteBook(InDir("good.ebk"), "甲");
         // The folder is deliberately not made. Windows tells a missing folder from a missing
         // file, so its expected code differs from that of the missing book above, while POSIX
         // gives ENOENT for both.
         return std::pair{std::vector<std::string>{book, "-o", Join(InDir("no-such-folder"), "x.txt")}, book};
       },
       "cannot create " + Join(InDir("no-such-folder"), "x.txt") + ": " + SystemErrorText(
#ifdef _WIN32
                                                                               ERROR_PATH_NOT_FOUND
#else
                                                                               ENOENT
#endif
                                                                               )},
      {"text file that is the book itself",
       [&] {
         const std::string book = WriteBook(InDir("self.ebk"), "甲");
         return std::pair{std::vector<std::string>{book, "-o", book}, book};
       },
       InDir("self.ebk") + " is the book itself"},
      {"book that is a folder",
       [&] {
         MakeDirectories(InDir("folder.ebk"));
         return one(InDir("folder.ebk"));
       },
       "not a regular file"},
#ifndef _WIN32
      {"book that is a FIFO (refused without waiting for a writer)",
       [&] {
         ::mkfifo(InDir("pipe.ebk").c_str(), 0644);
         // No process opens this pipe for writing, so a plain blocking open for reading would hang
         // the test instead of failing it.
         return one(InDir("pipe.ebk"));
       },
       "not a regular file"},
      {"text file that cannot be written (a device is written to, never replaced)",
       [&] {
         const std::string book = WriteBook(InDir("full.ebk"), "甲");
         // On Linux /dev/full opens normally and then fails writes with ENOSPC, so this case gets
         // past creating the text and reaches the write error.
         return std::pair{std::vector<std::string>{book, "-o", "/dev/full"}, book};
       },
       "cannot write /dev/full: " + SystemErrorText(ENOSPC)},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files come into being here, not when the table is built.
    const auto [args, path] = c.arrange();
    const auto run = Run(args);
    EXPECT_EQ(run.exitCode, 1);
    // The whole line is compared, so a wrong path, a wrong reason or extra words after it all fail
    // the case.
    EXPECT_EQ(FirstLine(run.err), "pagewisp-cli: " + path + ": " + c.reason);
    EXPECT_EQ(LastLine(run.err), "0 converted, 0 skipped, 1 failed");
    EXPECT_EQ(run.out, "");
  }
#ifndef _WIN32
  // A program that renames a finished temporary file over its target could, when run as root, turn
  // the device into a regular file. The stat must succeed before its mode means anything.
  struct stat info {};
  ASSERT_EQ(::stat("/dev/full", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode)) << "the device node was replaced by a file";
#endif
}

TEST_F(CliTest, MissingOrNonFolderSourceIsAFailureNotAnEmptyRun) {
  WriteBytes(InDir("plain-file"), "x");
  for (const std::string& folder : {InDir("no-such-folder"), InDir("plain-file")}) {
    SCOPED_TRACE(folder);
    const auto run = Run({"-r", folder});
    EXPECT_EQ(run.exitCode, 1);
    // rfind with position 0 tests for a prefix. The system's reason after it is left out because
    // it differs between a missing folder and a plain file.
    EXPECT_EQ(FirstLine(run.err).rfind("pagewisp-cli: " + folder + ": cannot list the folder: ", 0), 0u) << run.err;
    // Books and folders are counted apart, and a folder alone still gets the list.
    EXPECT_NE(run.err.find("pagewisp-cli: 1 folder failed:\n  " + folder + ": cannot list the folder: "),
              std::string::npos)
        << run.err;
    // A folder that cannot be listed does not count as a failed book, so "0 failed" stands beside
    // "1 folder failed" and the exit status is still 1.
    EXPECT_EQ(LastLine(run.err), "0 converted, 0 skipped, 0 failed, 1 folder failed");
  }
}

// Four books in a fixed order, good and bad by turns: a converts, b fails its checksum, c
// converts, d is too short. A good book after a bad one shows whether the run went on, and the
// tests rely on these indexes.
class GoOnOrStop : public CliTest {
protected:
  void SetUp() override {
    // WriteBook returns the path it wrote. For b and d just the path is entered here, and the
    // lines below give them their broken bytes.
    books_ = {WriteBook(InDir("a.ebk"), "甲"), InDir("b.ebk"), WriteBook(InDir("c.ebk"), "丙"), InDir("d.ebk")};
    WriteBytes(books_[1], CorruptBook());
    WriteBytes(books_[3], "shorter than any header");
  }
  std::string ErrorLineB() const {
    return "pagewisp-cli: " + books_[1] + ": block 1 of 1 fails its checksum (the book is damaged)";
  }
  std::string ErrorLineD() const {
    return "pagewisp-cli: " + books_[3] +
           ": not an EBK2 book: the file is shorter than the 104-byte header (it looks like plain text)";
  }
  std::vector<std::string> books_;
};

TEST_F(GoOnOrStop, GoesOnByDefaultAndSumsUpEveryFailure) {
  // -k is the default now and still accepted.
  for (const std::vector<std::string>& extra : {std::vector<std::string>{}, {"-k"}, {"--keep-going"}, {"-j", "2"}}) {
    SCOPED_TRACE(extra.empty() ? "default" : extra[0]);
    std::vector<std::string> args = books_;
    args.insert(args.end(), extra.begin(), extra.end());
    const auto run = Run(args);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(ReadBytes(InDir("c.txt")), Utf16Text("丙"));
    // Comparing the full list also fixes the order: errors come in the order of the books, even
    // with two jobs, and then again in the summary, where two spaces replace the program's prefix.
    EXPECT_EQ(Lines(run.err), (std::vector<std::string>{
                                  ErrorLineB(),
                                  ErrorLineD(),
                                  "pagewisp-cli: 2 of 4 books failed:",
                                  ErrorLineB().substr(std::string("pagewisp-cli: ").size()).insert(0, "  "),
                                  ErrorLineD().substr(std::string("pagewisp-cli: ").size()).insert(0, "  "),
                                  "2 converted, 0 skipped, 2 failed",
                              }));
  }
}

TEST_F(GoOnOrStop, FailFastStopsAtTheFirstFailureAndNamesWhereTheUntriedBooksStart) {
  // One job makes the outcome certain: a is done, b fails, and c and d stay untried, so d's own
  // error must not appear.
  const auto run = Run({books_[0], books_[1], books_[2], books_[3], "--fail-fast", "-j", "1"});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Exists(InDir("a.txt")));
  EXPECT_FALSE(Exists(InDir("c.txt")));
  EXPECT_EQ(Lines(run.err),
            (std::vector<std::string>{
                ErrorLineB(),
                "pagewisp-cli: 1 of 4 books failed:",
                ErrorLineB().substr(std::string("pagewisp-cli: ").size()).insert(0, "  "),
                "pagewisp-cli: stopped after the first failure (--fail-fast); 2 books not tried, from " + books_[2] +
                    " on",
                "1 converted, 0 skipped, 1 failed",
            }));
}

TEST_F(GoOnOrStop, FailFastWithSeveralJobsNeverTriesABookAfterTheFailureWasSeenInOrder) {
  // Many good books behind the failing one: with two workers at most one more is started after it.
  std::vector<std::string> args = {"--fail-fast", "-j", "2", books_[1]};
  // Numbers from 100 to 129 all have three digits, so the names sort in the order the books are
  // given.
  for (int i = 0; i < 30; ++i) args.push_back(WriteBook(InDir("good" + std::to_string(100 + i) + ".ebk"), "甲"));

  const auto run = Run(args);

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(FirstLine(run.err), ErrorLineB());
  // Whatever was started finished, and everything named as not tried was left alone. (On a busy
  // machine the other worker may finish every book before the failure is known: nothing untried.)
  const std::size_t from = run.err.find("books not tried, from ");
  // The searched phrase is 22 characters long, so the path starts at from + 22 and runs up to "
  // on" at the line's end. An empty string means that no such phrase was printed.
  const std::string firstUntried =
      from == std::string::npos ? std::string()
                                : run.err.substr(from + 22, run.err.find(" on\n", from) - from - 22);
  bool untried = false;
  std::size_t converted = 0;
  // The good books start at index 4, after three option words and the failing book. Once the named
  // book is met, untried stays true, so every book before it must have a text and none from it on
  // may have one.
  for (std::size_t i = 4; i < args.size(); ++i) {
    untried = untried || args[i] == firstUntried;
    EXPECT_EQ(Exists(MakeTextFileName(args[i])), !untried) << args[i];
    converted += untried ? 0 : 1;
  }
  // A path printed as the first untried one must be among the books given; otherwise the loop
  // never met it.
  EXPECT_EQ(untried, !firstUntried.empty()) << run.err;
  EXPECT_EQ(LastLine(run.err), std::to_string(converted) + " converted, 0 skipped, 1 failed");
}

// Workers spread over the folders texts go into, so books after a failing one in other folders may
// be under way or done before it fails. Every book before the failure is still tried, every book
// done is reported, in the books' order, and the closing line counts exactly what was not tried.
TEST_F(GoOnOrStop, FailFastOverManyFoldersTriesEveryBookBeforeTheFailureAndCountsWhatWasNot) {
  std::vector<std::string> books;  // in the run's order: folders, then names, sorted
  // Twelve folders of eight books make 96. Two-digit numbers keep the order of names the same as
  // the order of creation, which the index comparisons below need.
  for (int folder = 10; folder < 22; ++folder) {
    const std::string dir = Join(InDir("lib"), std::string("f").append(std::to_string(folder)));
    for (int b = 10; b < 18; ++b) books.push_back(WriteBook(Join(dir, std::string("b").append(std::to_string(b)).append(".ebk")), "甲"));
  }
  // The fourth book of the first folder, so three books come before it and 92 after.
  const std::size_t failing = 3;
  WriteBytes(books[failing], CorruptBook());
  for (const char* jobs : {"4", "15"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    // Texts left from the round before would pass for books converted in this one.
    for (const std::string& book : books) std::remove(MakeTextFileName(book).c_str());

    const auto run = Run({"-r", InDir("lib"), "--fail-fast", "-v", "-j", jobs});

    EXPECT_EQ(run.exitCode, 1);
    std::vector<std::string> reported;  // "BOOK -> TEXT" lines, as they came
    for (const std::string& line : Lines(run.err)) {
      if (const std::size_t arrow = line.find(" -> "); arrow != std::string::npos) reported.push_back(line.substr(0, arrow));
    }
    // Built from the texts on disk in the books' order, so equality with the reported lines proves
    // both that nothing done went unreported and that the reports came in order.
    std::vector<std::string> converted;
    for (std::size_t i = 0; i < books.size(); ++i) {
      if (i < failing) {
        EXPECT_TRUE(Exists(MakeTextFileName(books[i]))) << books[i] << " before the failure";
      }
      if (Exists(MakeTextFileName(books[i]))) converted.push_back(books[i]);
    }
    EXPECT_EQ(reported, converted) << run.err;
    // The one taken off is the failing book, which is neither converted nor untried.
    const std::size_t notTried = books.size() - converted.size() - 1;
    EXPECT_EQ(LastLine(run.err), std::to_string(converted.size()) + " converted, 0 skipped, 1 failed");
    if (notTried > 0) {
      // The first gap after the failure is the book the message names. If books 4, 5 and 7 were
      // done, first is 6 and after is 1, and with books 0 to 2 that makes 6 converted and 96 - 6 -
      // 1 = 89 not tried.
      std::size_t first = failing + 1;
      while (Exists(MakeTextFileName(books[first]))) ++first;
      std::size_t after = 0;
      for (std::size_t i = first; i < books.size(); ++i) after += Exists(MakeTextFileName(books[i])) ? 1 : 0;
      std::string expected = "pagewisp-cli: stopped after the first failure (--fail-fast); ";
      // Which books workers had taken when the stop came varies: now and then one alone is left.
      expected.append(std::to_string(notTried)).append(notTried == 1 ? " book" : " books");
      expected.append(" not tried, from ").append(books[first]).append(" on");
      if (after > 0) expected.append(" (").append(std::to_string(after)).append(" after it were tried before the stop)");
      // The line end is part of the search, so a remark about later books that should not be there
      // fails too.
      EXPECT_NE(run.err.find(expected + "\n"), std::string::npos) << run.err;
    }
  }
}

// With -q the summary and the closing count are gone, but the run still goes on past b to c and
// still exits with 1.
TEST_F(GoOnOrStop, QuietPrintsTheErrorLinesAlone) {
  std::vector<std::string> args = books_;
  args.push_back("-q");

  const auto run = Run(args);

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(Exists(InDir("c.txt")));
  EXPECT_EQ(Lines(run.err), (std::vector<std::string>{ErrorLineB(), ErrorLineD()}));
  EXPECT_EQ(run.out, "");
}

}  // namespace
