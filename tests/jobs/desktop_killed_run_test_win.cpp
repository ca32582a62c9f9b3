// A desktop run killed outright (TerminateProcess: nothing of the run's own gets to clean up) while
// later books wait, whole in their temporary files, for an earlier one: no temporary file is left
// under any name, no text of a book at or after the one under way appears, those before it are whole,
// and an older text of a later book's name is as it was. The run is the desktop's file-mode job in a
// process of its own (desktop_job_runner held), held inside one book until it is killed.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "base/path_rules.h"
#include "jobs/temporary_target.h"
#include "tests/jobs/desktop_jobs.h"
#include "tests/jobs/killed_run_books.h"
#include "tests/jobs/native_files.h"
#include "tests/support/built_program.h"
#include "tests/support/ebk2_builder.h"
#include "tests/support/killable_process_win.h"

namespace {

using killedrun::kHeld;
using killedrun::kWorkers;
using killedrun::Name;
using killedrun::TemporaryFilesIn;

template <typename Condition>
bool Within(DWORD ms, Condition condition) {
  for (const ULONGLONG end = GetTickCount64() + ms; !condition();) {
    if (GetTickCount64() > end) return false;
    Sleep(5);
  }
  return true;
}

TEST(DesktopKilledRun, KilledWhileLaterBooksWaitForTheirTurnLeavesNoTemporaryFileAndNoLaterText) {
  testsupport::TempDir dir;
  const std::string signal = JoinPath(dir.path(), "held");
  std::vector<std::string> args = {testsupport::BuiltProgramPath(PAGEWISP_DESKTOP_JOB_RUNNER), "held",
                                   std::to_string(kHeld), std::to_string(kWorkers), signal};
  const killedrun::KilledRunBooks books(dir.path());
  args.insert(args.end(), books.Books().begin(), books.Books().end());

  testsupport::KillableProcess run(args);
  ASSERT_TRUE(run.Started()) << "error " << GetLastError();
  const bool reached = Within(20000, [&] { return nativefiles::Exists(signal) || !run.Running(); }) &&
                       nativefiles::Exists(signal);
  // The books before the held one go in place; the books after it are made while it is held and
  // wait, whole and open, for its turn.
  Within(20000, [&] { return books.TextsBeforeTheHeldBookInPlace() && TemporaryFilesIn(dir.path()) >= kWorkers - 1; });
  const std::size_t waiting = TemporaryFilesIn(dir.path());
  ASSERT_TRUE(run.Kill()) << "the run ended before it was killed";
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
  // The system removed every temporary file with the process that held it.
  for (const std::string& name : NamesIn(dir.path())) {
    const bool book = name.ends_with(".ebk2");
    const bool text = name.ends_with(".txt");
    EXPECT_TRUE(book || text || name == "held") << "left behind: " << name;
  }
}

}  // namespace
