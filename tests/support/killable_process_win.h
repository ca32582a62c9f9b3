// A program started by a test to be killed outright (TerminateProcess) while it works: nothing of the
// program's own runs at its end, as when a user ends it from the task manager or the machine's
// session ends it.
#ifndef PAGEWISP_TESTS_SUPPORT_KILLABLE_PROCESS_WIN_H
#define PAGEWISP_TESTS_SUPPORT_KILLABLE_PROCESS_WIN_H

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

class KillableProcess {
public:
  // args[0] is the program's path; its standard streams are the NUL device. See Started().
  explicit KillableProcess(const std::vector<std::string>& args);
  // A program still running is killed with its test.
  ~KillableProcess();
  KillableProcess(const KillableProcess&) = delete;
  KillableProcess& operator=(const KillableProcess&) = delete;

  bool Started() const { return process_.hProcess != nullptr; }
  bool Running() const;
  // Ends it with kKilledStatus and waits until the system has ended it, its handles closed; false when
  // it had ended before.
  bool Kill();
  static constexpr DWORD kKilledStatus = 0xDEAD;

private:
  PROCESS_INFORMATION process_{};
};

}  // namespace testsupport

#endif
