// Where -o sends texts: into an existing folder with one book, into a folder it makes, and what a
// folder that cannot be made or a file where a folder is wanted does to the run.
#include "tests/cli/cli_fixture.h"
#ifndef _WIN32
#include "tests/cli/run_as_user_posix.h"
#endif

#include <filesystem>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Every file below folder whose name ends in ext, at any depth.
std::size_t CountFiles(const std::string& folder, const std::string& ext) {
  std::size_t count = 0;
  // With the error code passed in, a folder that cannot be opened gives an empty walk and a count
  // of 0 instead of an exception.
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(folder), error)) {
    const std::string name = entry.path().filename().string();
    // The length is compared first because the subtraction is unsigned: a name shorter than ext
    // would wrap round to a huge position, and compare would throw. For "b.txt" and ".txt" the
    // comparison starts at 5 - 4 = 1.
    if (name.size() >= ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0) ++count;
  }
  return count;
}

TEST_F(CliTest, OutputNamingAFolderTakesTheTextUnderTheBooksName) {
  const std::string book = WriteBook(InDir("b.ebk2"), "乙");
  MakeDirectories(InDir("d"));
  struct Case {
    std::string output;
    std::string written;
  };
  // The cases run in order in one test folder, so the second finds d/b.txt left by the first and
  // must write to that name again, not to a numbered one.
  const std::vector<Case> cases = {
      {InDir("d"), Join(InDir("d"), "b.txt")},                        // an existing folder, as cp takes it
      {JoinPath(InDir("d"), ""), Join(InDir("d"), "b.txt")},          // ... written with a separator
      {JoinPath(InDir("new"), ""), Join(InDir("new"), "b.txt")},      // a folder to be made
      {JoinPath(Join(InDir("x"), "y"), ""), Join(Join(InDir("x"), "y"), "b.txt")},  // with the ones above it
      {InDir("plain.txt"), InDir("plain.txt")},                       // no separator: exactly that file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const auto run = Run({book, "-o", c.output, "-v"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(FirstLine(run.err), book + " -> " + c.written);
    EXPECT_EQ(ReadBytes(c.written), Utf16Text("乙"));
    // Counted from the top of the test folder, so a temporary file left beside the book or in a
    // folder made for an earlier case shows up too.
    EXPECT_EQ(CountFiles(dir_.path(), ".part"), 0u);
  }
}

TEST_F(CliTest, FolderRunIntoAFileIsAUsageErrorBeforeAnyBook) {
  const std::string lib = InDir("lib");
  WriteBook(Join(lib, "a.ebk"), "甲");
  WriteBytes(InDir("file"), "not a folder");

  const auto run = Run({"-r", lib, "-o", InDir("file")});

  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(FirstLine(run.err),
            "pagewisp-cli: -o " + InDir("file") + " is not a folder; with -r, -o names the folder the texts go into");
  EXPECT_EQ(ReadBytes(InDir("file")), "not a folder");
  // The count covers lib as well: the run must not fall back to writing a.txt beside its book.
  EXPECT_EQ(CountFiles(dir_.path(), ".txt"), 0u);
  EXPECT_EQ(CountFiles(dir_.path(), ".part"), 0u);
}

TEST_F(CliTest, SyncWritesTheSameTextsInEveryMode) {
  const std::string lib = InDir("lib");
  WriteBook(Join(lib, "a.ebk"), "甲");
  WriteBook(Join(Join(lib, "sub"), "b.ebk"), "乙");
  // Each job count gets an output folder of its own, out1 and out2, so the second run cannot pass
  // on texts the first one left.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    const std::string out = InDir(std::string("out") + jobs);
    const auto run = Run({"-r", lib, "-o", out, "--keep-tree", "--sync", "-j", jobs});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadBytes(Join(out, "a.txt")), Utf16Text("甲"));
    EXPECT_EQ(ReadBytes(Join(Join(out, "sub"), "b.txt")), Utf16Text("乙"));
  }
  // Without -o the text goes beside its book, into a folder the run did not have to make.
  const auto beside = Run({Join(lib, "a.ebk"), "--sync"});
  EXPECT_EQ(beside.exitCode, 0) << beside.err;
  EXPECT_EQ(ReadBytes(Join(lib, "a.txt")), Utf16Text("甲"));
}

#ifndef _WIN32

// Runs the CLI as nobody when the tests run as root, where permissions would not bite.
class TargetsAsUserTest : public CliTest {
protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the bodies can take RunAsUser for
    // granted.
    if (!CanRunAsUser()) GTEST_SKIP() << "needs setpriv to drop root";
  }

  // Everything in the test folder so far becomes the user's to read and write.
  void OpenToUser() const {
    // Permissions are added, not replaced. Files made after this call are not covered, so it
    // belongs after the last setup write and before any permission is taken away.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(dir_.path()))) {
      fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
    }
    // The recursive walk yields only what lies below the folder, not the folder itself, which the
    // user must also be able to enter and write to.
    fs::permissions(fs::path(dir_.path()), fs::perms::all, fs::perm_options::add);
  }

  testsupport::ProcessResult RunAsUser(std::vector<std::string> args) const {
    args.insert(args.begin(), Cli());
    // The leading :: picks the free function; inside the class the plain name finds this member,
    // which hides it.
    return ::RunAsUser(args, InDir(""));
  }
};

TEST_F(TargetsAsUserTest, FolderThatCannotBeMadeIsSaidOnceAndItsBooksFailForItsReason) {
  const std::string lib = InDir("lib");
  WriteBook(Join(lib, "a.ebk"), "甲");
  WriteBook(Join(Join(lib, "sub"), "b.ebk"), "乙");
  const std::string readOnly = InDir("ro");
  MakeDirectories(readOnly);
  // Two levels are missing below ro, so making the target stops at ro/new: the mkdir reason names
  // that folder, while the failure is reported for the whole target.
  const std::string target = Join(Join(readOnly, "new"), "x");
  OpenToUser();
  // This has to follow OpenToUser, which would hand the write permission back. Read and search
  // stay, so the user can still look inside ro but cannot make anything there.
  fs::permissions(fs::path(readOnly), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  // Nothing gets made, so both rounds start alike and can share one target. With --keep-tree b.ebk
  // would belong in target/sub, yet its reason still names target, the folder that failed.
  for (const bool keepTree : {false, true}) {
    SCOPED_TRACE(keepTree);
    std::vector<std::string> args = {"-r", lib, "-o", target};
    if (keepTree) args.push_back("--keep-tree");
    const auto result = RunAsUser(args);

    const std::string denied = SystemErrorText(EACCES);
    const std::string folderReason = "cannot make the folder: mkdir " + Join(readOnly, "new") + ": " + denied;
    const std::string bookReason = "its folder " + target + " could not be made: " + denied;
    EXPECT_EQ(result.exitCode, 1);
    // The whole of stderr is compared, so an extra line, or the folder's failure said again for
    // the second book, fails the test. Failures come first as they are met, then once more,
    // indented, under the summary.
    EXPECT_EQ(Lines(result.err), (std::vector<std::string>{
                                     "pagewisp-cli: " + target + ": " + folderReason,
                                     "pagewisp-cli: " + Join(lib, "a.ebk") + ": " + bookReason,
                                     "pagewisp-cli: " + Join(Join(lib, "sub"), "b.ebk") + ": " + bookReason,
                                     "pagewisp-cli: 2 of 2 books failed, 1 folder failed:",
                                     "  " + target + ": " + folderReason,
                                     "  " + Join(lib, "a.ebk") + ": " + bookReason,
                                     "  " + Join(Join(lib, "sub"), "b.ebk") + ": " + bookReason,
                                     "0 converted, 0 skipped, 2 failed, 1 folder failed",
                                 }));
    EXPECT_FALSE(Exists(Join(readOnly, "new")));
  }
}

#endif

}  // namespace
