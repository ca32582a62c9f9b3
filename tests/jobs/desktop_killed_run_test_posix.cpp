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
#include "tests/jobs/killed_run_books.h"
#include "tests/jobs/native_files.h"
#include "tests/support/ebk2_builder.h"

namespace {

using killedrun::kHeld;
using killedrun::kWorkers;
using killedrun::Name;

// Texts the process holds in flight in folder: files under a temporary name, and, where a text's name
// was free, unnamed files (which the system shows as "FOLDER/#INODE (deleted)" among its descriptors).
std::size_t TextsInFlight(pid_t pid, const std::string& folder) {
  std::size_t count = killedrun::TemporaryFilesIn(folder);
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
  const killedrun::KilledRunBooks books(dir.path());
  std::vector<std::string> picked = books.Books();

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    HoldingSink sink(fds[1]);
    sink.workers = kWorkers;
    ConvertPick(killedrun::kBooks, picked, "", "", sink);
    _exit(0);  // never reached: the held book never ends
  }
  close(fds[1]);
  char held = 0;
  const bool reached = read(fds[0], &held, 1) == 1;
  close(fds[0]);
  // The books before the held one, some still under way when it started, go in place; the books after
  // it are made while it is held and wait, whole, for its turn.
  auto settled = [&] { return books.TextsBeforeTheHeldBookInPlace() && TextsInFlight(child, dir.path()) >= kWorkers - 1; };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (reached && !settled() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const std::size_t waiting = TextsInFlight(child, dir.path());
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(reached) << "the run never reached book " << kHeld;
  EXPECT_EQ(waiting, kWorkers - 1) << "later books were not waiting for their turn";

  // The books before the held one whole, the older text as it was, no other text.
  for (int i = 0; i < killedrun::kBooks; ++i) {
    if (const auto expected = books.TextAfterTheKill(i)) {
      EXPECT_EQ(nativefiles::Read(books.TextOf(i)), *expected) << Name(i);
    } else {
      EXPECT_FALSE(nativefiles::Exists(books.TextOf(i))) << Name(i) << " appeared after the book under way";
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
