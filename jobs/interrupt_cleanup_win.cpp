#include "jobs/interrupt_cleanup.h"

#include <windows.h>


namespace {

void Delete(const char* path) { DeleteFileA(path); }

// Runs on a thread of its own while the workers go on. Files are created with FILE_SHARE_DELETE:
// removing one still open marks it, and it vanishes when the process ends below.
BOOL WINAPI RemoveTemporaryFilesAndExit(DWORD event) {
  interrupt_detail::RemoveEveryRegisteredFile(Delete);
  ExitProcess(event == CTRL_C_EVENT ? kExitInterrupted : kExitTerminated);
}

}  // namespace

void InstallInterruptCleanup() { SetConsoleCtrlHandler(RemoveTemporaryFilesAndExit, TRUE); }

InterruptHold::InterruptHold() { interrupt_detail::EnterStep(); }
InterruptHold::~InterruptHold() { interrupt_detail::LeaveStep(); }
