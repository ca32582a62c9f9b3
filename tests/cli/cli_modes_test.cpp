// The ways of naming books and targets, and what each run prints.
#include "tests/cli/cli_fixture.h"

#ifndef _WIN32
#include "tests/cli/run_on_terminal_posix.h"
#endif

namespace {


// Runs the command-line program with different ways of naming books and targets, and checks the
// exit code, the output streams and the files on disk. Each test puts what it needs into its own
// folder, starts the program and compares standard error as exact text where the order or number
// of lines matters. Exit code 0 covers skipped books too, while 2 means that the command line was
// refused before anything was converted. The progress line is tested on a POSIX terminal, and
// wildcards on Windows.
TEST_F(CliTest, BookModeWritesEachTextBesideItsBookInArgumentOrder) {
  const std::string a = WriteBook(InDir("a.ebk2"), "学而时习之");
  // Only the last extension gives way to .txt, so b.c.ebk becomes b.c.txt.
  const std::string b = WriteBook(Join(InDir("书库"), "b.c.ebk"), "不亦说乎");

  // b is named before a, so that the order of the lines shows argument order and not sorted order.
  const auto run = Run({"-v", b, a});

  EXPECT_EQ(run.exitCode, 0);
  // Standard output carries texts only; every message goes to standard error.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadBytes(InDir("a.txt")), Utf16Text("学而时习之"));
  EXPECT_EQ(ReadBytes(Join(InDir("书库"), "b.c.txt")), Utf16Text("不亦说乎"));
  EXPECT_EQ(run.err, b + " -> " + Join(InDir("书库"), "b.c.txt") + "\n" +  //
                         a + " -> " + InDir("a.txt") + "\n" + "2 converted, 0 skipped, 0 failed\n");
}

TEST_F(CliTest, QuietRunOfGoodBooksPrintsNothing) {
  const std::string a = WriteBook(InDir("a.ebk"), "甲");
  const std::string b = WriteBook(InDir("b.ebk"), "乙");

  const auto run = Run({"-q", a, b});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // With nothing printed, the file is the proof that the books were converted.
  EXPECT_TRUE(Exists(InDir("b.txt")));
}

TEST_F(CliTest, OutputOptionWritesExactlyTheNamedFile) {
  const std::string book = WriteBook(InDir("a.ebk"), "有朋自远方来");

  // The name is used as given: .text is neither replaced by .txt nor extended with it.
  const auto run = Run({book, "-o", InDir("out.text")});

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(ReadBytes(InDir("out.text")), Utf16Text("有朋自远方来"));
  EXPECT_FALSE(Exists(InDir("a.txt")));
  EXPECT_FALSE(Exists(InDir("out.txt")));
}

TEST_F(CliTest, UsageErrorsExitTwoWithTheUsageLineAndConvertNothing) {
  const std::string book = WriteBook(InDir("a.ebk"), "甲");
  const std::string other = WriteBook(InDir("b.ebk"), "乙");
  // Among the rows are a missing book, options that exclude each other, options without the -r or
  // -o they depend on, and values that are missing or malformed. In {"--encoding", book} the path
  // is taken as the value and refused as an encoding. No row may convert anything, so the same two
  // books serve them all.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-q"},
      {book, other, "-o", InDir("x.txt")},
      {"--bogus", book},
      {"--encoding", "latin1", book},
      {"--encoding", book},
      {"-q", "-v", book},
      {"--keep-tree", book},
      {"-r", dir_.path(), book},
      {"-r", dir_.path(), "--keep-tree"},
      {"--all-files", book},
      {"-L", book},
      {"-j", "0", book},
      {"-j", "many", book},
      {"--fail-fast", "-k", book},
      {"-t", book, "-o", InDir("x.txt")},
      {"-r", dir_.path(), "-o", "-"},
      {book, "-o", ""},
      {"--encoding=", book},
      {"--jobs=", book},
      {"--salvage=no", book},
      {"--version", "extra"},
      {"--version", book},
      {""},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& arg : args) shown += arg + " ";
    SCOPED_TRACE(shown);
    const auto run = Run(args);
    EXPECT_EQ(run.exitCode, 2);
    // The newline at the start of the search text requires another line, ended before the usage
    // line begins.
    EXPECT_NE(run.err.find("\nUsage: pagewisp-cli "), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(Exists(InDir("a.txt")));
    EXPECT_FALSE(Exists(InDir("x.txt")));
  }
}

TEST_F(CliTest, HelpAndVersionSucceedOnStandardOutput) {
  const auto version = Run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // PAGEWISP_EXPECTED_VERSION must be a string literal, because it is joined with its neighbours
  // at compile time.
  EXPECT_EQ(version.out, "pagewisp-cli " PAGEWISP_EXPECTED_VERSION "\n");

  const auto help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--keep-going"), std::string::npos);
  EXPECT_EQ(help.err, "");
}

TEST_F(CliTest, SkipExistingLeavesExistingTextFilesAlone) {
  const std::string a = WriteBook(InDir("a.ebk"), "甲");
  const std::string b = WriteBook(InDir("b.ebk"), "乙");
  // Not what converting a.ebk would give, so a replaced file would show.
  WriteBytes(InDir("a.txt"), "kept");

  const auto skipping = Run({"--skip-existing", "-v", a, b});

  EXPECT_EQ(skipping.exitCode, 0);
  EXPECT_EQ(ReadBytes(InDir("a.txt")), "kept");
  EXPECT_EQ(ReadBytes(InDir("b.txt")), Utf16Text("乙"));
  EXPECT_EQ(skipping.err, a + ": skipped, " + InDir("a.txt") + " exists\n" + b + " -> " + InDir("b.txt") +
                              "\n1 converted, 1 skipped, 0 failed\n");

  // The same book without the option: an existing text is replaced by default.
  const auto replacing = Run({a});
  EXPECT_EQ(replacing.exitCode, 0);
  EXPECT_EQ(ReadBytes(InDir("a.txt")), Utf16Text("甲"));
}

TEST_F(CliTest, FolderModeWithATargetFolderFlattensEveryBookIntoIt) {
  const std::string source = InDir("书库");
  WriteBook(Join(source, "a.ebk"), "甲");
  WriteBook(Join(Join(source, "武侠"), "b.ebk2"), "乙");

  struct Case {
    const char* name;
    std::vector<std::string> extraArgs;
    std::string target;
  };
  const std::vector<Case> cases = {
      // A missing target folder is made, with any missing folders above it.
      {"into a new folder", {"-o", Join(InDir("out"), "new")}, Join(InDir("out"), "new")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"-r", source};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    const auto run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "2 converted, 0 skipped, 0 failed\n");
    EXPECT_EQ(ReadBytes(Join(c.target, "a.txt")), Utf16Text("甲"));
    // b.ebk2 lies in the subfolder 武侠, but its text goes directly into the target.
    EXPECT_EQ(ReadBytes(Join(c.target, "b.txt")), Utf16Text("乙"));
  }
}

TEST_F(CliTest, KeepTreeKeepsSameNamedBooksInTwoFoldersApart) {
  const std::string source = InDir("src");
  WriteBook(Join(source, "a.ebk"), "上");
  WriteBook(Join(Join(source, "x"), "a.ebk"), "中");
  // Two folders deep, so that the whole chain y/深 has to be rebuilt below the target and not just
  // the last folder.
  WriteBook(Join(Join(Join(source, "y"), "深"), "a.ebk"), "下");

  // The folder as given, and with a separator at its end: the subfolder chain is the same.
  const std::vector<std::pair<std::string, std::string>> folderAndTarget = {
      {source, InDir("out")}, {JoinPath(source, ""), InDir("out2")}};
  for (const auto& [folderArg, target] : folderAndTarget) {
    SCOPED_TRACE(folderArg);
    const auto run = Run({"-r", folderArg, "-o", target, "--keep-tree"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(Join(target, "a.txt")), Utf16Text("上"));
    EXPECT_EQ(ReadBytes(Join(Join(target, "x"), "a.txt")), Utf16Text("中"));
    EXPECT_EQ(ReadBytes(Join(Join(Join(target, "y"), "深"), "a.txt")), Utf16Text("下"));
  }
}

TEST_F(CliTest, NoProgressLineWhenStandardErrorIsNotATerminal) {
  std::vector<std::string> books;
  for (const char* name : {"a.ebk", "b.ebk", "c.ebk"}) books.push_back(WriteBook(InDir(name), "甲乙丙"));

  const auto run = Run(books);

  EXPECT_EQ(run.exitCode, 0);
  // The exact match leaves no room for a progress line before the summary.
  EXPECT_EQ(run.err, "3 converted, 0 skipped, 0 failed\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace

#ifndef _WIN32
namespace {

TEST_F(CliTest, ProgressLineIsRewrittenInPlaceOnATerminal) {
  if (!Exists(kTerminalScript)) GTEST_SKIP() << "needs " << kTerminalScript;
  const std::string a = WriteBook(InDir("a.ebk"), "甲");
  const std::string b = WriteBook(InDir("乙.ebk"), "乙");

  // With one worker the books finish in argument order, so [1/2] must name a.ebk. What the
  // terminal shows arrives in run.out, so the checks look there even for the summary, which
  // otherwise goes to standard error.
  const auto run = RunOnTerminal({Cli(), "-j1", a, b}, InDir(""));

  EXPECT_EQ(run.exitCode, 0);
  // The line counts finished books.
  EXPECT_NE(run.out.find("\r[1/2] a.ebk"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\r[2/2] 乙.ebk"), std::string::npos) << run.out;
  // The line is wiped before the summary, so the summary starts a clean line.
  EXPECT_NE(run.out.find("\r2 converted, 0 skipped, 0 failed"), std::string::npos) << run.out;
}

}  // namespace
#endif

#ifdef _WIN32
namespace {

// cmd.exe hands wildcards over unexpanded; the program expands them as a Unix shell would.
TEST_F(CliTest, ExpandsWildcardArgumentsItself) {
  WriteBook(InDir("论语.ebk"), "甲");
  WriteBook(InDir("b.ebk"), "乙");
  // A good book under another extension: it could be converted, so the pattern alone keeps it out.
  WriteBook(InDir("c.epub"), "丙");

  const auto run = Run({"-q", InDir("*.ebk")});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(InDir("论语.txt")), Utf16Text("甲"));
  EXPECT_EQ(ReadBytes(InDir("b.txt")), Utf16Text("乙"));
  EXPECT_FALSE(Exists(InDir("c.txt")));
}

}  // namespace
#endif
