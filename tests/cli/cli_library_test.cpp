// -r on a real library: books in subfolders among covers, notes and old texts, links, a FIFO,
// books of one name and damaged books; texts beside the books or gathered into one folder.
#include "tests/cli/cli_fixture.h"
#ifndef _WIN32
#include "tests/cli/run_as_user_posix.h"
#endif

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Runs the command-line program with -r over folders of books and checks its exit code, its
// standard error and the text files it leaves. Each LibraryTest starts from a library that SetUp
// builds anew, with four good books and one damaged by CorruptBook, so a run over it exits with 1
// and still converts the rest. The expected lines rely on a walk in byte order of names.
// AsUserTest opens that library to an unprivileged user and then locks single folders, so the
// order is build, widen permissions, lock, run.
std::string CorruptBook() {
  testsupport::BookSpec recipe;
  recipe.blocks = {testsupport::Utf16Le("坏")};
  std::string book = testsupport::BuildBook(recipe);
  const auto blocks = testsupport::LocateBlocks(book);
  // A zlib stream ends with the Adler-32 checksum of its data, so the change hits the checksum and
  // leaves the packed data whole. XOR with a value other than zero alters the byte whatever it
  // held.
  book[blocks[0].filePosition + blocks[0].packedSize - 1] ^= 0x55;
  return book;
}

// Every file below folder whose name ends in ".part": a temporary file left behind.
std::vector<std::string> LeftoverTemporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  std::error_code error;
  // Links to folders are not followed, since the options do not ask for it; the library holds one
  // to / and one to its own parent. If folder cannot be opened, the iterator starts at its end and
  // the result is empty.
  for (auto it = std::filesystem::recursive_directory_iterator(
           folder, std::filesystem::directory_options::skip_permission_denied, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    const std::string name = it->path().filename().string();
    // The size is tested first because size() - 5 would wrap around for a shorter name. A file
    // called just ".part" has five characters and is not counted.
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0) found.push_back(it->path().string());
  }
  return found;
}

// The library shared by the -r tests, with the lines to expect from it. Byte order settles the
// clash: 'E' (0x45) sorts before 'e' (0x65), so a.EBK2 gets a.txt and a.ebk gets "a (2).txt".
// Adding or renaming a book here shifts the numbering, the order of lines and the counts in the
// tests.
class LibraryTest : public CliTest {
protected:
  // lib/
  //   a.EBK2 a.ebk          two books wanting one text (bytewise, "a.EBK2" comes first)
  //   cover.jpg readme.md   no books
  //   old.txt               an old text, never touched
  //   damaged.ebk           fails its checksum
  //   pipe.ebk  (POSIX)     a FIFO: passed over, never opened
  //   root -> /, up -> ..   (POSIX) links to folders: not entered without -L
  //   武侠/b.ebk2 言情/b.ebk  two books of one name in two folders
  void SetUp() override {
    lib_ = InDir("lib");
    WriteBook(Join(lib_, "a.EBK2"), "乙");
    WriteBook(Join(lib_, "a.ebk"), "甲");
    WriteBytes(Join(lib_, "cover.jpg"), "\xFF\xD8\xFF\xE0 not a book");
    WriteBytes(Join(lib_, "readme.md"), "# my books\n");
    WriteBytes(Join(lib_, "old.txt"), "an old text");
    WriteBytes(Join(lib_, "damaged.ebk"), CorruptBook());
    WriteBook(Join(Join(lib_, "武侠"), "b.ebk2"), "丙");
    WriteBook(Join(Join(lib_, "言情"), "b.ebk"), "丁");
#ifndef _WIN32
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test works on
    // half a library.
    ASSERT_EQ(::mkfifo(Join(lib_, "pipe.ebk").c_str(), 0666), 0);
    ASSERT_EQ(::symlink("/", Join(lib_, "root").c_str()), 0);
    // A relative target is resolved from the folder that holds the link, so up leads to the parent
    // of lib_, which contains lib_ again: entering it would go round in a loop.
    ASSERT_EQ(::symlink("..", Join(lib_, "up").c_str()), 0);
#endif
  }

  // The lines -v prints for the three entries, in byte order of their names. The list is empty on
  // Windows, where SetUp makes none of them, so a caller can append to it on either platform.
  std::vector<std::string> PassedOverLines() const {
#ifdef _WIN32
    return {};
#else
    return {Join(lib_, "pipe.ebk") + ": passed over, not a regular file or folder",
            Join(lib_, "root") + ": passed over, a link to a folder (-L enters it)",
            Join(lib_, "up") + ": passed over, a link to a folder (-L enters it)"};
#endif
  }

  // The reason says "1 of 1" because CorruptBook builds its book from a single block.
  std::string DamagedReason() const { return Join(lib_, "damaged.ebk") + ": block 1 of 1 fails its checksum (the book is damaged)"; }

  // What must hold after a run wherever its texts go: the files that are no books keep their
  // bytes, and neither they nor the damaged book get a text.
  void ExpectLibraryUntouched() const {
    EXPECT_EQ(ReadBytes(Join(lib_, "old.txt")), "an old text");
    EXPECT_EQ(ReadBytes(Join(lib_, "readme.md")), "# my books\n");
    EXPECT_FALSE(Exists(Join(lib_, "cover.txt")));
    EXPECT_FALSE(Exists(Join(lib_, "readme.txt")));
    EXPECT_FALSE(Exists(Join(lib_, "damaged.txt")));
    // Searches the whole test folder rather than lib_, so that a temporary file left in a separate
    // target folder is found too.
    EXPECT_EQ(LeftoverTemporaryFiles(dir_.path()), std::vector<std::string>{});
  }

  std::string lib_;
};

// Which worker finishes first must not decide who gets a.txt or how the lines are ordered, so the
// full standard error is compared with one fixed list for each job count.
TEST_F(LibraryTest, BesideEachBookNoClashLosesATextAndEveryJobCountGivesTheSameRun) {
  std::string firstErr;
  for (const char* jobs : {"1", "2", "5"}) {
    SCOPED_TRACE(jobs);
    // Removes the two texts of the clash, so that leftovers of the previous job count cannot
    // satisfy the checks below. In the first round there is nothing to remove, which is no error.
    for (const char* name : {"a.txt", "a (2).txt"}) std::filesystem::remove(std::filesystem::path(Join(lib_, name)));
    const auto run = Run({"-v", "-r", lib_, "-j", jobs});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    // These lines come before the first book's line, although pipe.ebk sorts after a.EBK2.
    std::vector<std::string> expected = PassedOverLines();
    // Book lines follow the walk, so the failure stands between a.ebk and the subfolders, and the
    // summary then repeats it. Five books are tried, 4 converted and 1 failed; entries passed over
    // are not counted.
    const std::vector<std::string> rest = {
        Join(lib_, "a.EBK2") + " -> " + Join(lib_, "a.txt"),
        Join(lib_, "a.ebk") + " -> " + Join(lib_, "a (2).txt"),
        "pagewisp-cli: " + DamagedReason(),
        Join(Join(lib_, "武侠"), "b.ebk2") + " -> " + Join(Join(lib_, "武侠"), "b.txt"),
        Join(Join(lib_, "言情"), "b.ebk") + " -> " + Join(Join(lib_, "言情"), "b.txt"),
        "pagewisp-cli: 1 of 5 books failed:",
        "  " + DamagedReason(),
        "4 converted, 0 skipped, 1 failed",
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(Lines(run.err), expected);
    EXPECT_EQ(ReadBytes(Join(lib_, "a.txt")), Utf16Text("乙"));
    EXPECT_EQ(ReadBytes(Join(lib_, "a (2).txt")), Utf16Text("甲"));
    EXPECT_EQ(ReadBytes(Join(Join(lib_, "武侠"), "b.txt")), Utf16Text("丙"));
    EXPECT_EQ(ReadBytes(Join(Join(lib_, "言情"), "b.txt")), Utf16Text("丁"));
    ExpectLibraryUntouched();
  }
}

// Flat, all four texts share one folder, so the a pair and the b pair both clash and two texts are
// numbered. With --keep-tree the subfolders keep the b pair apart.
TEST_F(LibraryTest, IntoATargetFolderFlatOrAsATree) {
  struct Case {
    const char* name;
    std::vector<std::string> extraArgs;
    std::vector<std::pair<std::string, std::string>> texts;  // path below the target folder, text
  };
  const std::vector<Case> cases = {
      {"flat: same names numbered in walk order",
       {},
       {{"a.txt", "乙"}, {"a (2).txt", "甲"}, {"b.txt", "丙"}, {"b (2).txt", "丁"}}},
      {"tree: only a.ebk beside a.EBK2 clashes",
       {"--keep-tree"},
       {{"a.txt", "乙"}, {"a (2).txt", "甲"}, {Join("武侠", "b.txt"), "丙"}, {Join("言情", "b.txt"), "丁"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index of the case, taken from its address, gives out-0 and out-1, so neither case sees
    // the other's files. This works because c is a reference into cases and not a copy.
    const std::string target = InDir(std::string("out-") + std::to_string(&c - cases.data()));
    std::vector<std::string> args = {"-r", lib_, "-o", target, "-j", "2"};
    args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
    const auto run = Run(args);

    EXPECT_EQ(run.exitCode, 1);
    // Without -v the lines for converted and passed-over entries are not printed, so the failure
    // comes first.
    EXPECT_EQ(Lines(run.err).front(), "pagewisp-cli: " + DamagedReason());
    EXPECT_EQ(LastLine(run.err), "4 converted, 0 skipped, 1 failed");
    for (const auto& [path, text] : c.texts) EXPECT_EQ(ReadBytes(Join(target, path)), Utf16Text(text)) << path;
    // The count catches a text that should not be there, such as one for the damaged book. Folders
    // made by --keep-tree are left out of it.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(target))) {
      files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, c.texts.size());
    ExpectLibraryUntouched();
  }
}

// The extension no longer decides, so nine regular files are tried: the four good books, then
// damaged.ebk, cover.jpg, readme.md, old.txt and misnamed.txt, which fail and give the 5 of the
// last line. Texts written beside the books during the run are not taken as further books, or the
// counts would be higher.
TEST_F(LibraryTest, AllFilesTakesEveryRegularFileAndABookNamedLikeItsTextIsNeverOverwritten) {
  // A book that was given the text's extension: its text file would be the book itself.
  const std::string misnamed = WriteBook(Join(lib_, "misnamed.txt"), "己");
  const std::string bookBytes = ReadBytes(misnamed);

  const auto run = Run({"-r", lib_, "--all-files", "-j", "2"});

  EXPECT_EQ(run.exitCode, 1);
  for (const char* name : {"cover.jpg", "readme.md", "old.txt"}) {
    EXPECT_NE(run.err.find("pagewisp-cli: " + Join(lib_, name) + ": not an EBK2 book"), std::string::npos) << name;
  }
  // The path stands twice, once as the book and once as the text file it would be written to.
  EXPECT_NE(run.err.find("pagewisp-cli: " + misnamed + ": " + misnamed + " is the book itself\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(misnamed), bookBytes);
  EXPECT_EQ(ReadBytes(Join(lib_, "a.txt")), Utf16Text("乙"));
  EXPECT_EQ(LastLine(run.err), "4 converted, 0 skipped, 5 failed");
  ExpectLibraryUntouched();
}

TEST_F(LibraryTest, BookExtensionsAreMatchedInAnyCaseAndNothingElse) {
  const std::string shelf = InDir("shelf");
  for (const char* name : {"x.EbK", "y.EBK2", "z.ebk2"}) WriteBook(Join(shelf, name), "甲");
  // All four hold a good book, so the name alone must keep them out: "ebk" has no dot, "w.ebk.bak"
  // has the extension in the middle, ".ebk3" runs on and ".xebk" merely ends in the same letters.
  // One wrongly accepted would raise the count above 3.
  for (const char* name : {"ebk", "w.ebk.bak", "v.ebk3", "u.xebk"}) WriteBook(Join(shelf, name), "甲");

  const auto run = Run({"-r", shelf, "-o", InDir("out")});

  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(LastLine(run.err), "3 converted, 0 skipped, 0 failed");
  for (const char* name : {"x.txt", "y.txt", "z.txt"}) EXPECT_TRUE(Exists(Join(InDir("out"), name))) << name;
}

#ifndef _WIN32

TEST_F(LibraryTest, FollowLinksEntersLinkedFoldersOnceAndEndsOnLoops) {
  // A small tree of its own: the library's link to / would walk the whole machine.
  const std::string top = InDir("top");
  const std::string shelf = InDir("shelf");
  WriteBook(Join(top, "a.ebk"), "甲");
  WriteBook(Join(shelf, "e.ebk"), "戊");
  ASSERT_EQ(::symlink(shelf.c_str(), Join(top, "linked").c_str()), 0);
  // A second way to the same folder: e.ebk would be converted twice if folders were told apart by
  // their path.
  ASSERT_EQ(::symlink(shelf.c_str(), Join(top, "linked-again").c_str()), 0);
  // Closes the loop: top/linked leads to shelf, and shelf/loop leads back to top.
  ASSERT_EQ(::symlink(top.c_str(), Join(shelf, "loop").c_str()), 0);
  ASSERT_EQ(::symlink(Join(shelf, "e.ebk").c_str(), Join(top, "file-link.ebk").c_str()), 0);
  ASSERT_EQ(::symlink("/dev/null", Join(top, "device-link.ebk").c_str()), 0);
  const std::string deviceLine = Join(top, "device-link.ebk") + ": passed over, not a regular file or folder";

  // The passed-over lines checked below need -v. Passing something over is no failure, so the exit
  // code stays 0.
  const auto without = Run({"-r", top, "-o", InDir("out1"), "-v"});
  EXPECT_EQ(without.exitCode, 0) << without.err;
  EXPECT_EQ(LastLine(without.err), "2 converted, 0 skipped, 0 failed");  // a.ebk and the link to a file
  EXPECT_NE(without.err.find(Join(top, "linked") + ": passed over, a link to a folder (-L enters it)"),
            std::string::npos);
  EXPECT_NE(without.err.find(deviceLine), std::string::npos) << without.err;

  for (const char* flag : {"-L", "--follow-links"}) {
    SCOPED_TRACE(flag);
    const std::string out = InDir(std::string("out") + flag);
    const auto with = Run({"-r", top, "-o", out, flag, "-v"});
    EXPECT_EQ(with.exitCode, 0) << with.err;
    // a.ebk, file-link.ebk, and shelf's e.ebk once, however many ways lead to it.
    EXPECT_EQ(LastLine(with.err), "3 converted, 0 skipped, 0 failed") << with.err;
    // A link to a device is passed over for what it leads to, with or without -L.
    EXPECT_NE(with.err.find(deviceLine), std::string::npos) << with.err;
    EXPECT_EQ(ReadBytes(Join(out, "e.txt")), Utf16Text("戊"));
    // A link to a file counts as a book of its own, and its text is named after the link, although
    // e.ebk is converted as well.
    EXPECT_EQ(ReadBytes(Join(out, "file-link.txt")), Utf16Text("戊"));
  }
}

// Runs the CLI as an unprivileged user when the tests run as root, where permissions would not bite.
class AsUserTest : public LibraryTest {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and keeps the test body from running. It stands before the
    // base SetUp, so nothing is built in vain.
    if (!CanRunAsUser()) GTEST_SKIP() << "needs setpriv to drop root";
    LibraryTest::SetUp();
    // The user needs to reach and write the library; the tests' own folder is root's.
    std::filesystem::permissions(std::filesystem::path(dir_.path()), std::filesystem::perms::all,
                                 std::filesystem::perm_options::add);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(lib_))) {
      // permissions() follows links, so without this test the links root and up would have the
      // mode of / and of the parent folder changed.
      if (!entry.is_symlink()) {
        std::filesystem::permissions(entry.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
      }
    }
    // The iterator above yields what lies below lib_ but not lib_ itself.
    std::filesystem::permissions(std::filesystem::path(lib_), std::filesystem::perms::all,
                                 std::filesystem::perm_options::add);
  }

  testsupport::ProcessResult RunAsUser(std::vector<std::string> args) const {
    args.insert(args.begin(), Cli());
    // The leading :: picks the free function, which takes the whole command line with the program
    // first. Without it the name would find this method.
    return ::RunAsUser(args, InDir(""));
  }

  // A folder the user can enter but neither list nor write into.
  std::string Locked(const std::string& folder) const {
    MakeDirectories(folder);
    // Replaces the mode with no bits at all, so whatever the folder is to hold should be written
    // before this call. Root is not bound by the mode, hence the runs through RunAsUser.
    std::filesystem::permissions(std::filesystem::path(folder), std::filesystem::perms::none);
    return folder;
  }
};

TEST_F(AsUserTest, UnlistableFolderIsAFailureOfItsOwnAndTheRestIsConverted) {
  const std::string locked = Join(lib_, "locked");
  WriteBook(Join(locked, "hidden.ebk"), "秘");
  Locked(locked);

  const auto run = RunAsUser({"-r", lib_, "-o", InDir("out")});

  const std::string folderLine = "pagewisp-cli: " + locked + ": cannot list the folder: " + SystemErrorText(EACCES);
  EXPECT_EQ(run.exitCode, 1);
  // damaged.ebk sorts before locked, yet the folder's line comes first: a folder that cannot be
  // listed is reported before the books' own failures. hidden.ebk never becomes known to the run,
  // so the total stays at 5 books.
  EXPECT_EQ(FirstLine(run.err), folderLine);
  EXPECT_NE(run.err.find("pagewisp-cli: 1 of 5 books failed, 1 folder failed:\n  " + locked +
                         ": cannot list the folder: "),
            std::string::npos)
      << run.err;
  EXPECT_EQ(LastLine(run.err), "4 converted, 0 skipped, 1 failed, 1 folder failed");
  // This book lies in the last folder of the walk, after the locked one, so its text shows that
  // the walk went on.
  EXPECT_EQ(ReadBytes(Join(InDir("out"), "b (2).txt")), Utf16Text("丁"));

  // --fail-fast stops at the folder before any book.
  const auto stopped = RunAsUser({"-r", lib_, "-o", InDir("out2"), "--fail-fast"});
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_EQ(FirstLine(stopped.err), folderLine);
  EXPECT_NE(stopped.err.find("5 books not tried, from " + Join(lib_, "a.EBK2") + " on"), std::string::npos)
      << stopped.err;
  EXPECT_FALSE(Exists(Join(InDir("out2"), "a.txt")));
}

// Folders are listed ahead of the walk on the workers: with any -j the books, the lines and the
// folders that cannot be listed (one at the top, one deeper, mid-run) come in the walk's order, and
// --fail-fast still stops at the first folder before any book.
TEST_F(AsUserTest, FoldersListedAheadKeepTheWalksOrderAndItsUnlistableFoldersAtAnyJobCount) {
  const std::string shelf = InDir("shelf");
  // shelf/fNN/{b0,b1,b2}.ebk2 and shelf/fNN/sub/{c0,c1}.ebk: "b" < "sub", so each folder's own books come first.
  std::vector<std::string> expected;  // the books listed, in the walk's order
  std::vector<std::string> folderLines;
  for (int f = 0; f < 30; ++f) {
    // Two digits make byte order agree with number order; "f2" would otherwise sort after "f10".
    std::string folderName = f < 10 ? "f0" : "f";
    folderName += std::to_string(f);
    const std::string folder = Join(shelf, folderName);
    const std::string sub = Join(folder, "sub");
    // f07 is locked as a whole and loses its 5 books, f21 loses just the 2 in sub, so 30 * 5 - 5 -
    // 2 = 143 books are expected.
    const bool folderLocked = f == 7, subLocked = f == 21;
    for (const char* name : {"b0.ebk2", "b1.ebk2", "b2.ebk2"}) {
      const std::string book = WriteBook(Join(folder, name), "书");
      if (!folderLocked) expected.push_back(book);
    }
    for (const char* name : {"c0.ebk", "c1.ebk"}) {
      const std::string book = WriteBook(Join(sub, name), "卷");
      if (!folderLocked && !subLocked) expected.push_back(book);
    }
    // The user must be able to write texts into both folders. This has to come before Locked
    // below, or it would lift the lock again.
    for (const std::string& made : {folder, sub}) {
      std::filesystem::permissions(std::filesystem::path(made), std::filesystem::perms::all,
                                   std::filesystem::perm_options::add);
    }
    if (folderLocked || subLocked) {
      const std::string locked = Locked(folderLocked ? folder : sub);
      folderLines.push_back("pagewisp-cli: " + locked + ": cannot list the folder: " + SystemErrorText(EACCES));
    }
  }
  std::filesystem::permissions(std::filesystem::path(shelf), std::filesystem::perms::all,
                               std::filesystem::perm_options::add);
  const std::string total = std::to_string(expected.size());

  std::string firstErr;
  for (const char* jobs : {"1", "2", "4", "15"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    for (const std::string& book : expected) std::filesystem::remove(MakeTextFileName(book));
    const auto run = RunAsUser({"-v", "-r", shelf, "-j", jobs});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = Lines(run.err);
    // Stops the test if fewer than two lines came, since the next check reads two from the front
    // and would run past the end.
    ASSERT_GE(lines.size(), folderLines.size());
    // Both folder lines stand ahead of all conversions, although the books of f00 to f06 come
    // before f07 in the walk.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), folderLines) << run.err;
    std::vector<std::string> converted;
    for (const std::string& line : lines) {
      if (line.find(" -> ") != std::string::npos) converted.push_back(line.substr(0, line.find(" -> ")));
    }
    EXPECT_EQ(converted, expected);
    EXPECT_EQ(LastLine(run.err), total + " converted, 0 skipped, 0 failed, 2 folders failed");
    // Every line, the summary's list of failures too, as one worker says it.
    if (firstErr.empty()) firstErr = run.err;
    EXPECT_EQ(run.err, firstErr);

    // The run above has just written these texts; if they stayed, the last check of this round
    // would find the first of them.
    for (const std::string& book : expected) std::filesystem::remove(MakeTextFileName(book));
    const auto stopped = RunAsUser({"-r", shelf, "-j", jobs, "--fail-fast"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(FirstLine(stopped.err), folderLines[0]);
    EXPECT_NE(stopped.err.find(total + " books not tried, from " + expected[0] + " on"), std::string::npos)
        << stopped.err;
    EXPECT_FALSE(Exists(MakeTextFileName(expected[0])));
  }
}

TEST_F(AsUserTest, TargetFolderThatCannotBeWrittenNamesTheTextFileAndLeavesItsOldTextAlone) {
  const std::string book = WriteBook(InDir("a.ebk"), "甲");
  std::filesystem::permissions(std::filesystem::path(book), std::filesystem::perms::all,
                               std::filesystem::perm_options::add);
  const std::string target = Join(InDir("read-only"), "a.txt");
  MakeDirectories(InDir("read-only"));
  WriteBytes(target, "older text");
  // Must follow the writing of the old text. Neither owner nor others may write, so the user can
  // reach a.txt but cannot create a file beside it, whether or not the folder is theirs.
  std::filesystem::permissions(std::filesystem::path(InDir("read-only")),
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                   std::filesystem::perms::others_read | std::filesystem::perms::others_exec);

  const auto run = RunAsUser({book, "-o", target});

  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(FirstLine(run.err),
            "pagewisp-cli: " + book + ": cannot create " + target + ": " + SystemErrorText(EACCES));
  EXPECT_EQ(ReadBytes(target), "older text");
}

#endif

}  // namespace

#ifndef _WIN32
namespace {

// A raw newline would split a message in two and an escape sequence would act on the terminal, so
// names must be shown escaped. The byte 0xff is never valid in UTF-8. Windows does not allow
// control characters in file names, so this runs on POSIX only.
TEST_F(CliTest, EveryFailureStaysOnOneLineWhateverItsNameHolds) {
  const std::string lib = InDir("odd");
  const std::vector<std::pair<std::string, std::string>> names = {
      {"a\nb.ebk", "a\\nb.ebk"}, {"c\x1b[2Jd.ebk", "c\\x1b[2Jd.ebk"}, {"e\xff.ebk", "e\\xff.ebk"}};
  MakeDirectories(lib);
  for (const auto& [name, shown] : names) WriteBytes(Join(lib, name), "not a book");

  const auto run = Run({"-r", lib, "-o", InDir("out")});

  EXPECT_EQ(run.exitCode, 1);
  const std::string reason =
      ": not an EBK2 book: the file is shorter than the 104-byte header (it looks like plain text)";
  // Each failure is expected twice: with the program's name in front as it is reported, then
  // indented under the count. The names begin with a, c and e, so the walk meets them in the order
  // of this list.
  std::vector<std::string> expected;
  for (const auto& [name, shown] : names) expected.push_back("pagewisp-cli: " + Join(lib, shown) + reason);
  expected.push_back("pagewisp-cli: 3 of 3 books failed:");
  for (const auto& [name, shown] : names) expected.push_back("  " + Join(lib, shown) + reason);
  expected.push_back("0 converted, 0 skipped, 3 failed");
  EXPECT_EQ(Lines(run.err), expected);
}

}  // namespace
#endif
