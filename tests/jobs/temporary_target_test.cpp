// The temporary file a text is written into: private while written, given its final mode and owner
// through its descriptor alone, never renamed over a FIFO, and a full cleanup table said for what it is.
#include "jobs/temporary_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "jobs/book_task.h"
#include "jobs/interrupt_cleanup.h"
#include "tests/jobs/native_files.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using nativefiles::kSeparator;

class TemporaryTargetTest : public ::testing::Test {
protected:
  std::string At(const std::string& name) const { return dir_.path() + kSeparator + name; }
  testsupport::TempDir dir_;
};

// Holds every slot of the interrupt cleanup table while alive.
class FullCleanupTable {
public:
  explicit FullCleanupTable(const std::string& path) {
    for (int slot; (slot = RegisterTemporaryFile(path.c_str())) >= 0;) slots_.push_back(slot);
  }
  ~FullCleanupTable() {
    for (const int slot : slots_) ReleaseTemporaryFile(slot);
  }
  FullCleanupTable(const FullCleanupTable&) = delete;
  FullCleanupTable& operator=(const FullCleanupTable&) = delete;
  std::size_t size() const { return slots_.size(); }

private:
  std::vector<int> slots_;
};

// It used to come out as "name too long".
TEST_F(TemporaryTargetTest, FullCleanupTableIsReportedAsSuchAndCreatesNothing) {
  const std::string book = At("a.ebk2");
  nativefiles::Write(book, nativefiles::BookOf("甲"));
  const FullCleanupTable full(At("never-created"));
  ASSERT_EQ(full.size(), static_cast<std::size_t>(kTemporarySlots));

  {
    const TemporaryTarget temporary(At("a.txt"));
    EXPECT_TRUE(temporary.cleanupTableFull());
    EXPECT_NE(temporary.error(), 0);
    EXPECT_FALSE(nativefiles::Exists(temporary.path()));
  }
  BookTaskSettings named;
  named.unnamedWhereFree = false;
  const BookOutcome outcome = RunBookTask(RunBook{book, At("a.txt")}, named);
  EXPECT_EQ(outcome.status, BookStatus::Failed);
  EXPECT_EQ(outcome.refusal, TargetRefusal::CleanupTableFull);
  EXPECT_FALSE(nativefiles::Exists(At("a.txt")));
#ifdef __linux__
  // An unnamed file needs no slot: its text is written all the same.
  EXPECT_EQ(RunBookTask(RunBook{book, At("a.txt")}, BookTaskSettings{}).status, BookStatus::Converted);
  EXPECT_TRUE(nativefiles::Exists(At("a.txt")));
#endif
}

#ifndef _WIN32

struct stat LinkStatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// The names in the test folder: what a text in flight left behind shows here.
std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Another user who may read the folder must not read the text while it is written, whatever the umask.
TEST_F(TemporaryTargetTest, TemporaryFileIsThisUsersAloneWhileWrittenEvenWithAnOpenUmask) {
  const mode_t umask = ::umask(0);
  const TemporaryTarget temporary(At("a.txt"));
  ::umask(umask);
  ASSERT_EQ(temporary.error(), 0);
  EXPECT_EQ(LinkStatOf(temporary.path()).st_mode & 07777, 0600u);
}

// In a folder another user may write, that user can rename the temporary file away and put a link to
// any file in its place before the text is committed: what the text keeps of the file it replaces must
// go to the open file, never to whatever the temporary name leads to by then.
TEST_F(TemporaryTargetTest, ModeAndOwnerOfTheReplacedTextGoToTheOpenFileNotToWhatItsNameLeadsTo) {
  const bool root = ::geteuid() == 0;
  const std::string target = At("a.txt");
  nativefiles::Write(target, "older text");
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  if (root) {
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
  }
  const std::string victim = At("victim");
  nativefiles::Write(victim, "any file");
  ASSERT_EQ(::chmod(victim.c_str(), 0640), 0);
  const struct stat victimBefore = LinkStatOf(victim);

  TemporaryTarget temporary(target);
  ASSERT_EQ(temporary.error(), 0);
  ASSERT_GE(std::fputs("the text", temporary.stream()), 0);
  const std::string movedAway = At("moved-away");
  ASSERT_EQ(::rename(temporary.path().c_str(), movedAway.c_str()), 0);
  ASSERT_EQ(::symlink(victim.c_str(), temporary.path().c_str()), 0);

  [[maybe_unused]] const CommitResult committed = temporary.Commit();

  const struct stat victimAfter = LinkStatOf(victim);
  EXPECT_EQ(victimAfter.st_mode, victimBefore.st_mode);
  EXPECT_EQ(victimAfter.st_uid, victimBefore.st_uid);
  EXPECT_EQ(victimAfter.st_gid, victimBefore.st_gid);
  EXPECT_EQ(nativefiles::Read(victim), "any file");
  // The text itself got them, where it went.
  const struct stat text = LinkStatOf(movedAway);
  EXPECT_EQ(text.st_mode & 07777, 0604u);
  if (root) {
    EXPECT_EQ(text.st_uid, 65534u);
    EXPECT_EQ(text.st_gid, 65534u);
  }
}

// The name was checked when the book started; it may lead to a FIFO by the time the text is whole.
TEST_F(TemporaryTargetTest, NameThatBecameAFifoIsLeftAsItIsAtCommit) {
  const std::string target = At("a.txt");
  std::string temporaryPath;
  {
    TemporaryTarget temporary(target);
    ASSERT_EQ(temporary.error(), 0);
    temporaryPath = temporary.path();
    ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);

    const CommitResult committed = temporary.Commit();

    EXPECT_FALSE(committed.Done());
    EXPECT_EQ(committed.refused.kind, PathKind::Fifo);
    EXPECT_TRUE(S_ISFIFO(LinkStatOf(target).st_mode));
  }
  EXPECT_FALSE(nativefiles::Exists(temporaryPath));
}

#ifdef __linux__

// A text whose name is free has no name at all while it is written (a killed run leaves nothing),
// is this user's alone meanwhile, and takes a new text's mode as it is linked in.
TEST_F(TemporaryTargetTest, UnnamedTextHasNoNameWhileWrittenAndANewTextsModeOnceLinked) {
  const std::string target = At("a.txt");
  TemporaryTarget temporary(target, TemporaryKind::UnnamedWhereFree);
  ASSERT_EQ(temporary.error(), 0);
  ASSERT_TRUE(temporary.unnamed()) << "no unnamed file in " << dir_.path();
  ASSERT_GE(std::fputs("the text", temporary.stream()), 0);
  EXPECT_EQ(NamesIn(dir_.path()), std::vector<std::string>{});
  struct stat open {};
  ASSERT_EQ(::fstat(::fileno(temporary.stream()), &open), 0);
  EXPECT_EQ(open.st_mode & 07777, 0600u);

  const CommitResult committed = temporary.Commit(/*sync=*/true);

  EXPECT_TRUE(committed.Done()) << committed.error;
  EXPECT_EQ(nativefiles::Read(target), "the text");
  EXPECT_EQ(LinkStatOf(target).st_mode & 07777, 0666u & ~CurrentUmask());
  EXPECT_EQ(NamesIn(dir_.path()), std::vector<std::string>{"a.txt"});
}

// The name was free when the text was begun and taken by the time it is whole: the link refuses to
// replace it, and the text then goes the named way, which replaces a file (keeping its mode and, as
// root, its owner) and leaves a FIFO alone, with no temporary name left behind either way.
TEST_F(TemporaryTargetTest, NameTakenWhileTheUnnamedTextWasWrittenIsReplacedAsANamedTextIsOrRefused) {
  const bool root = ::geteuid() == 0;
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO came" : "a file came");
    const std::string target = At(fifo ? "f.txt" : "a.txt");
    {
      TemporaryTarget temporary(target, TemporaryKind::UnnamedWhereFree);
      ASSERT_EQ(temporary.error(), 0);
      ASSERT_TRUE(temporary.unnamed());
      ASSERT_GE(std::fputs("the text", temporary.stream()), 0);
      if (fifo) {
        ASSERT_EQ(::mkfifo(target.c_str(), 0644), 0);
      } else {
        nativefiles::Write(target, "made meanwhile");
        ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
        if (root) {
          ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
      }

      const CommitResult committed = temporary.Commit();

      if (fifo) {
        EXPECT_FALSE(committed.Done());
        EXPECT_EQ(committed.refused.kind, PathKind::Fifo);
        EXPECT_TRUE(S_ISFIFO(LinkStatOf(target).st_mode));
      } else {
        EXPECT_TRUE(committed.Done()) << committed.error;
        EXPECT_EQ(nativefiles::Read(target), "the text");
        const struct stat text = LinkStatOf(target);
        EXPECT_EQ(text.st_mode & 07777, 0604u);
        if (root) {
          EXPECT_EQ(text.st_uid, 65534u);
          EXPECT_EQ(text.st_gid, 65534u);
        }
      }
    }
    for (const std::string& name : NamesIn(dir_.path())) EXPECT_FALSE(HasTemporaryNameForm(name)) << name;
  }
}

#endif

// Through a whole book, both ways a text is written (unnamed where the name is free, or named, as
// on a file system without unnamed files): a new text gets the umask's mode, a replaced one keeps
// the older file's mode and (as root) owner, and nothing but the text is left.
TEST_F(TemporaryTargetTest, EitherWayANewTextGetsTheUmasksModeAndAReplacedOneKeepsItsOwnersAndMode) {
  const std::string book = At("a.ebk2");
  nativefiles::Write(book, nativefiles::BookOf("甲"));
  const std::string target = At("a.txt");
  const std::string text = std::string(testsupport::kUtf16LeBom) + testsupport::Utf16Le("甲");
  const bool root = ::geteuid() == 0;
  for (const bool unnamed : {true, false}) {
    for (const bool replacing : {false, true}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed where free" : "named") + (replacing ? ", replacing" : ", new"));
      std::remove(target.c_str());
      if (replacing) {
        nativefiles::Write(target, "older text");
        ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
        if (root) {
          ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
        }
      }
      BookTaskSettings settings;
      settings.unnamedWhereFree = unnamed;

      EXPECT_EQ(RunBookTask(RunBook{book, target}, settings).status, BookStatus::Converted);

      EXPECT_EQ(nativefiles::Read(target), text);
      const struct stat written = LinkStatOf(target);
      EXPECT_EQ(written.st_mode & 07777, replacing ? 0604u : 0666u & ~CurrentUmask());
      if (root && replacing) {
        EXPECT_EQ(written.st_uid, 65534u);
      }
      EXPECT_EQ(NamesIn(dir_.path()), (std::vector<std::string>{"a.ebk2", "a.txt"}));
    }
  }
}

#endif

}  // namespace
