// A desktop run killed while later books wait, whole in their temporary files, for an earlier one:
// no text of a book at or after the one under way appears, those before it are whole, an older text
// of a later book's name is as it was. The run is a child process of the test, held inside the book
// under way by its observer and killed there (SIGKILL: nothing of the run's own gets to clean up).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/folder_enumeration.h"
#include "base/path_rules.h"
#include "jobs/temporary_target.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

constexpr int kBooks = 30;
constexpr std::size_t kHeld = 10;  // the book the child is killed in
constexpr unsigned kWorkers = 6;

std::string Name(int i) {
  std::string name = "k";
  name += std::to_string(100 + i);
  return name;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  FolderEnumeration listing(folder);
  for (FolderEntry entry; listing.Next(entry);) {
    if (entry.name != "." && entry.name != "..") names.push_back(entry.name);
  }
  return names;
}

std::size_t TemporaryFilesIn(const std::string& folder) {
  std::size_t count = 0;
  for (const std::string& name : NamesIn(folder)) count += HasTemporaryNameForm(name) ? 1 : 0;
  return count;
}

// Texts the process holds in flight in folder: files under a temporary name, and, where a text's name
// was free, unnamed files (which the system shows as "FOLDER/#INODE (deleted)" among its descriptors).
std::size_t TextsInFlight(pid_t pid, const std::string& folder) {
  std::size_t count = TemporaryFilesIn(folder);
#ifdef __linux__
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  const std::string unnamed = folder + "/#";
  for (const std::string& fd : NamesIn(fds)) {
    char target[4096];
    const ssize_t length = readlink((fds + "/" + fd).c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    const std::string link(target, static_cast<std::size_t>(length));
    if (link.rfind(unnamed, 0) == 0 && link.ends_with(" (deleted)")) ++count;
  }
#else
  (void)pid;
#endif
  return count;
}

// Says on the pipe when book kHeld starts, then never lets it go on.
class HoldingSink : public RecordingSink {
public:
  explicit HoldingSink(int pipe) : pipe_(pipe) {}
  void Starting(std::size_t index, std::size_t) override {
    if (index != kHeld) return;
    const char held = 'h';
    if (write(pipe_, &held, 1) != 1) _exit(3);
    for (;;) pause();
  }

private:
  int pipe_;
};

TEST(DesktopKilledRun, KilledWhileLaterBooksWaitForTheirTurnShowsNoTextFromTheBookUnderWayOn) {
  testsupport::TempDir dir;
  std::vector<std::string> picked;
  for (int i = 0; i < kBooks; ++i) {
    picked.push_back(JoinPath(dir.path(), Name(i) + ".ebk2"));
    nativefiles::Write(picked.back(), nativefiles::BookOf("书" + Name(i)));
  }
  const std::string olderLater = JoinPath(dir.path(), Name(kHeld + 2) + ".txt");
  nativefiles::Write(olderLater, "older text");

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    HoldingSink sink(fds[1]);
    sink.workers = kWorkers;
    ConvertPick(kBooks, picked, "", "", sink);
    _exit(0);  // never reached: the held book never ends
  }
  close(fds[1]);
  char held = 0;
  const bool reached = read(fds[0], &held, 1) == 1;
  close(fds[0]);
  // The books before the held one, some still under way when it started, go in place; the books after
  // it are made while it is held and wait, whole, for its turn.
  auto settled = [&] {
    for (std::size_t i = 0; i < kHeld; ++i) {
      if (!nativefiles::Exists(JoinPath(dir.path(), Name(static_cast<int>(i)) + ".txt"))) return false;
    }
    return TextsInFlight(child, dir.path()) >= kWorkers - 1;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (reached && !settled() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::size_t waiting = TextsInFlight(child, dir.path());
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(reached) << "the run never reached book " << kHeld;
  EXPECT_EQ(waiting, kWorkers - 1) << "later books were not waiting for their turn";

  for (int i = 0; i < kBooks; ++i) {
    const std::string text = JoinPath(dir.path(), Name(i) + ".txt");
    if (i < static_cast<int>(kHeld)) {
      EXPECT_EQ(nativefiles::Read(text), nativefiles::TextFileOf("书" + Name(i))) << Name(i);
    } else if (text == olderLater) {
      EXPECT_EQ(nativefiles::Read(text), "older text");
    } else {
      EXPECT_FALSE(nativefiles::Exists(text)) << Name(i) << " appeared after the book under way";
    }
  }
  // Books, the texts before the held book, the older text; a temporary file under a hidden name only
  // where the file system could not keep it unnamed (it is never taken for a book).
  for (const std::string& name : NamesIn(dir.path())) {
    const bool book = name.size() > 5 && name.compare(name.size() - 5, 5, ".ebk2") == 0;
    const bool text = name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
    EXPECT_TRUE(book || text || HasTemporaryNameForm(name)) << "left behind: " << name;
  }
}

}  // namespace
