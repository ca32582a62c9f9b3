/*
 * Starts a program with its standard streams on NUL and ends it by force. The constructor fills
 * process_ or leaves it zero, which the other methods read as not started; the destructor kills
 * first and then closes both handles.
 */
#include "tests/support/killable_process_win.h"

#include "tests/support/command_line_win.h"

namespace testsupport {

KillableProcess::KillableProcess(const std::vector<std::string>& args) {
  std::string commandLine = CommandLineOf(args);
  // The handle must be inheritable, or the child could not use it for its streams.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  if (!CreateProcessA(args[0].c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process_)) {
    process_ = {};
  }
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
}

KillableProcess::~KillableProcess() {
  if (!Started()) return;
  Kill();
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool KillableProcess::Running() const {
  return Started() && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

bool KillableProcess::Kill() {
  if (!Running()) return false;
  TerminateProcess(process_.hProcess, kKilledStatus);
  // TerminateProcess can return before the process is gone, so the exit status is read only after
  // this wait.
  WaitForSingleObject(process_.hProcess, INFINITE);
  DWORD status = 0;
  return GetExitCodeProcess(process_.hProcess, &status) && status == kKilledStatus;
}

}  // namespace testsupport
