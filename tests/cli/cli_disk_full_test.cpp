// A disk that fills stops the run at once: no book starts after the first that found no space, the
// summary says why, and every text that stands is whole. Needs a small file system of its own: a
// tmpfs, mounted where the tests may mount (as root on Linux); skipped elsewhere.
#include "tests/cli/cli_fixture.h"

#ifdef __linux__

#include <filesystem>

#include <sys/mount.h>

namespace {

namespace fs = std::filesystem;

class DiskFullTest : public CliTest {
protected:
  void SetUp() override {
    disk_ = InDir("disk");
    MakeDirectories(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=2m") != 0) {
      GTEST_SKIP() << "cannot mount a small tmpfs here: " << SystemErrorText(errno);
    }
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }

  std::string disk_;
  bool mounted_ = false;
};

TEST_F(DiskFullTest, StopsAtTheFirstBookThatFindsNoSpaceAndLeavesWholeTextsOnly) {
  // Ten books of about 600 KB of UTF-16 text each: three fit into 2 MB, the fourth cannot.
  std::string text;
  while (text.size() < 900 * 1024) text += testsupport::SampleChineseText();  // UTF-8, 3 bytes a character
  const std::string utf16 = testsupport::Utf16Le(text);
  testsupport::BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(utf16);
  const std::string lib = InDir("lib");
  for (int i = 0; i < 10; ++i) WriteBookSpec(Join(lib, "book" + std::to_string(i) + ".ebk"), recipe);

  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(jobs);
    for (const auto& entry : fs::directory_iterator(fs::path(disk_))) fs::remove_all(entry.path());
    const auto run = Run({"-r", lib, "-o", disk_, "-j", jobs});

    EXPECT_EQ(run.exitCode, 1);
    const std::string noSpace = SystemErrorText(ENOSPC);
    EXPECT_NE(run.err.find(": cannot write " + Join(disk_, "")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("pagewisp-cli: stopped: the disk filled (" + noSpace +
                           "); the texts written are whole; "),
              std::string::npos)
        << run.err;
    // Books under way when the disk filled finish or fail; the rest are never tried.
    std::size_t failed = 0, converted = 0, notTried = 0;
    ASSERT_EQ(std::sscanf(LastLine(run.err).c_str(), "%zu converted, 0 skipped, %zu failed", &converted, &failed), 2)
        << run.err;
    const std::size_t at = run.err.find("books not tried");
    ASSERT_NE(at, std::string::npos) << run.err;
    notTried = std::stoul(run.err.substr(run.err.rfind("; ", at) + 2));
    EXPECT_EQ(converted + failed + notTried, 10u) << run.err;
    EXPECT_LE(failed, std::stoul(jobs)) << run.err;
    EXPECT_GE(converted, 2u) << run.err;

    std::size_t texts = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(disk_))) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".part"), std::string::npos) << "left behind: " << name;
      ++texts;
      EXPECT_EQ(ReadBytes(entry.path().string()), testsupport::kUtf16LeBom + utf16) << name << " is not whole";
    }
    EXPECT_EQ(texts, converted);
  }
}

// One book bigger than the disk, its blocks inflated on several threads and written by a thread of
// its own: the write that fails there ends the book as on one thread, and its text is removed.
TEST_F(DiskFullTest, BookWrittenByWriterThreadFailsWholeAndLeavesNoText) {
  std::string text;
  while (text.size() < 4 << 20) text += testsupport::SampleChineseText();  // UTF-8: about 2.7 MB of UTF-16
  testsupport::BookSpec recipe;
  recipe.blocks = testsupport::SplitBlocks(testsupport::Utf16Le(text));
  const std::string book = InDir("big.ebk2");
  WriteBookSpec(book, recipe);

  for (const char* jobs : {"1", "4"}) {
    SCOPED_TRACE(jobs);
    const auto run = Run({book, "-o", Join(disk_, "big.txt"), "-j", jobs});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(": cannot write " + Join(disk_, "big.txt")), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(SystemErrorText(ENOSPC)), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(fs::path(disk_))) << "a text or a temporary file was left on the full disk";
  }
}

}  // namespace

#endif
