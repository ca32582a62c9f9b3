// Books and texts compared as files, not as spellings: one folder however it is named, a book of the
// run never written over, --skip-existing never leaving a book unconverted, a replaced text keeping its
// mode and owner, and the run's own output never taken as books.
#include "tests/cli/cli_fixture.h"
#ifndef _WIN32
#include "tests/cli/run_as_user_posix.h"
#endif

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

class FilesTest : public CliTest {
protected:
  void Remove(const std::string& path) { std::remove(path.c_str()); }
  static std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }
};

TEST_F(FilesTest, OneFolderSpelledTwoWaysNeverSharesATextWithAnyNumberOfJobs) {
  const std::string shelf = InDir("书");
  WriteBook(Join(shelf, "a.ebk"), "甲");
  WriteBook(Join(Join(shelf, "子"), "a.ebk2"), "丙");  // makes the folder 子 for the spelling below
  WriteBook(Join(shelf, "a.ebk2"), "乙");
  struct Case {
    const char* what;
    std::string second;  // 书/a.ebk2, or 书/a.ebk itself, spelled otherwise
    const char* secondText;
  };
  std::vector<Case> cases = {
      {"a dot", Join(Join(shelf, "."), "a.ebk2"), "乙"},
      {"a step down and back", Join(Join(Join(shelf, "子"), ".."), "a.ebk2"), "乙"},
      {"one book named twice", Join(Join(shelf, "."), "a.ebk"), "甲"},
  };
#ifndef _WIN32
  ASSERT_EQ(::symlink(shelf.c_str(), InDir("link").c_str()), 0);
  cases.push_back({"a link to the folder", Join(InDir("link"), "a.ebk2"), "乙"});
#endif
  for (const Case& c : cases) {
    for (const char* jobs : {"1", "2"}) {
      SCOPED_TRACE(std::string(c.what) + ", -j " + jobs);
      Remove(Join(shelf, "a.txt"));
      Remove(Join(shelf, "a (2).txt"));

      const auto run = Run({Join(shelf, "a.ebk"), c.second, "-j", jobs, "-v"});

      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(LastLine(run.err), "2 converted, 0 skipped, 0 failed");
      EXPECT_EQ(ReadBytes(Join(shelf, "a.txt")), Utf16Text("甲"));
      EXPECT_EQ(ReadBytes(Join(shelf, "a (2).txt")), Utf16Text(c.secondText));
    }
  }
}

// v.txt is a book of the run: whichever order the two come in, the text of v.ebk2 takes the next free
// name, and v.txt, whose own text would be itself, is refused and stays as it was.
TEST_F(FilesTest, BookOfTheRunIsNeverWrittenOverInEitherOrder) {
  const std::string ebk2 = WriteBook(InDir("v.ebk2"), "甲");
  const std::string txt = WriteBook(InDir("v.txt"), "乙");
  const std::string txtBytes = ReadBytes(txt);
  for (const bool ebk2First : {true, false}) {
    SCOPED_TRACE(ebk2First ? "v.ebk2 first" : "v.txt first");
    Remove(InDir("v (2).txt"));

    const auto run = ebk2First ? Run({ebk2, txt}) : Run({txt, ebk2});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("pagewisp-cli: " + txt + ": " + txt + " is the book itself\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(LastLine(run.err), "1 converted, 0 skipped, 1 failed");
    EXPECT_EQ(ReadBytes(txt), txtBytes);
    EXPECT_EQ(ReadBytes(InDir("v (2).txt")), Utf16Text("甲"));
  }
}

// Books whose texts are numbered among themselves are never skipped: a number says nothing of which
// book a text holds once a new book of the name comes first.
TEST_F(FilesTest, SkipExistingConvertsAgainEveryBookWhoseNameIsContested) {
  const std::string lib = InDir("书库");
  const std::string out = InDir("out");
  WriteBook(Join(Join(lib, "dupA"), "same.ebk2"), "甲");
  WriteBook(Join(Join(lib, "dupB"), "same.ebk2"), "乙");
  WriteBook(Join(Join(lib, "solo"), "one.ebk2"), "丁");
  const auto first = Run({"-r", lib, "-o", out});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(ReadBytes(Join(out, "same (2).txt")), Utf16Text("乙"));
  WriteBook(Join(Join(lib, "dup0"), "same.ebk2"), "丙");

  const auto again = Run({"-r", lib, "-o", out, "--skip-existing", "-v"});

  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(LastLine(again.err), "3 converted, 1 skipped, 0 failed");
  EXPECT_NE(again.err.find(Join(Join(lib, "solo"), "one.ebk2") + ": skipped, " + Join(out, "one.txt") + " exists"),
            std::string::npos)
      << again.err;
  EXPECT_EQ(ReadBytes(Join(out, "same.txt")), Utf16Text("丙"));
  EXPECT_EQ(ReadBytes(Join(out, "same (2).txt")), Utf16Text("甲"));
  EXPECT_EQ(ReadBytes(Join(out, "same (3).txt")), Utf16Text("乙"));
}

TEST_F(FilesTest, OwnOutputFolderAndLeftoverTemporaryFilesAreNeverTakenAsBooks) {
  for (const bool keepTree : {false, true}) {
    const std::string lib = InDir(keepTree ? "书库2" : "书库1");
    WriteBook(Join(lib, "a.ebk2"), "甲");
    WriteBook(Join(Join(lib, "子"), "b.ebk"), "乙");
    const std::string leftover = Join(lib, ".a.txt.k3x9q2.part");
    WriteBytes(leftover, "half a text");
    const std::string out = Join(lib, "out");
    std::vector<std::string> args = {"-r", lib, "-o", out, "--all-files", "-v"};
    if (keepTree) args.push_back("--keep-tree");
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(std::string(keepTree ? "--keep-tree" : "flat") + ", run " + std::to_string(round));

      const auto run = Run(args);

      EXPECT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(LastLine(run.err), "2 converted, 0 skipped, 0 failed") << run.err;
      // Said once, though the second run meets the folder (the first makes it after its walk).
      EXPECT_EQ(Count(run.err, out + ": passed over, the output folder (-o)"), round == 1 ? 0u : 1u) << run.err;
      EXPECT_EQ(Count(run.err, leftover + ": passed over, a temporary file left by an interrupted run"), 1u)
          << run.err;
      EXPECT_EQ(ReadBytes(leftover), "half a text");
      EXPECT_EQ(ReadBytes(Join(out, "a.txt")), Utf16Text("甲"));
      EXPECT_FALSE(Exists(Join(out, "a (2).txt")));
      EXPECT_FALSE(Exists(Join(out, "out")));
    }
  }
}

#ifndef _WIN32

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

TEST_F(FilesTest, ReplacedTextKeepsItsModeAndOwnerAndANewTextTakesTheUmask) {
  const std::string book = WriteBook(InDir("b.ebk"), "甲");
  const std::string text = InDir("b.txt");
  WriteBytes(text, "older text");
  ASSERT_EQ(::chmod(text.c_str(), 0600), 0);
  const bool root = ::geteuid() == 0;
  // As root the text was nobody's (uid and gid 65534, as Debian's nobody and nogroup are).
  if (root) {
    ASSERT_EQ(::chown(text.c_str(), 65534, 65534), 0);
  }

  const mode_t umask = ::umask(027);
  const auto run = Run({book});
  const auto fresh = Run({WriteBook(InDir("c.ebk"), "乙")});
  ::umask(umask);

  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
  EXPECT_EQ(ReadBytes(text), Utf16Text("甲"));
  const struct stat replaced = StatOf(text);
  EXPECT_EQ(replaced.st_mode & 07777, 0600u);
  if (root) {
    EXPECT_EQ(replaced.st_uid, 65534u);
    EXPECT_EQ(replaced.st_gid, 65534u);
  }
  EXPECT_EQ(StatOf(InDir("c.txt")).st_mode & 07777, 0640u);
}

// A user who may not give the file its owner still replaces it, with its mode.
TEST_F(FilesTest, ReplacedTextOfAnotherOwnerKeepsItsModeAsAUser) {
  if (!CanRunAsUser()) GTEST_SKIP() << "needs setpriv to drop root";
  const std::string folder = InDir("shared");
  const std::string book = WriteBook(Join(folder, "b.ebk"), "甲");
  const std::string text = Join(folder, "b.txt");
  WriteBytes(text, "older text");
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(book.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(text.c_str(), 0604), 0);

  const auto run = RunAsUser({Cli(), book}, dir_.path());

  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(text), Utf16Text("甲"));
  EXPECT_EQ(StatOf(text).st_mode & 07777, 0604u);
}

#else

TEST_F(FilesTest, ReplacedTextKeepsItsAttributes) {
  const std::string book = WriteBook(InDir("书.ebk"), "甲");
  const std::string text = InDir("书.txt");
  WriteBytes(text, "older text");
  ASSERT_TRUE(SetFileAttributesA(text.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_NE(GetFileAttributesA(text.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u) << "the file system keeps no attributes";

  const auto run = Run({book});

  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadBytes(text), Utf16Text("甲"));
  EXPECT_NE(GetFileAttributesA(text.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

#endif

}  // namespace
