#include "jobs/interrupt_cleanup.h"

#include <windows.h>

#include "base/long_path_win.h"

namespace {

// The handler runs on a thread of its own while the others go on, so it may take memory from the heap
// as any thread may; without any, the short form is all there is.
void Delete(const char* path) {
  try {
    DeleteFileW(FileCallPath(path).c_str());
  } catch (...) {
    DeleteFileA(path);
  }
}

void WriteToStandardError(const char* text, std::size_t length) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(length), &written, nullptr);
}

// Runs on a thread of its own while the workers go on. Files are created with FILE_SHARE_DELETE:
// removing one still open marks it, and it vanishes when the process ends below.
BOOL WINAPI RemoveTemporaryFilesAndExit(DWORD event) {
  interrupt_detail::RemoveEveryRegisteredFile(Delete);
  interrupt_detail::WaitForPrinting();
  interrupt_detail::WriteInPlaceLines(WriteToStandardError);
  const char* cause = event == CTRL_C_EVENT       ? "Ctrl-C"
                      : event == CTRL_BREAK_EVENT ? "Ctrl-Break"
                                                  : "the console closing";
  interrupt_detail::WriteProgressLine(cause, WriteToStandardError);
  ExitProcess(event == CTRL_C_EVENT ? kExitInterrupted : kExitTerminated);
}

}  // namespace

void InstallInterruptCleanup(const char* programName, std::size_t totalBooks) {
  interrupt_detail::SetRunForProgressLine(programName, totalBooks);
  SetConsoleCtrlHandler(RemoveTemporaryFilesAndExit, TRUE);
}

InterruptHold::InterruptHold(bool printing) : printing_(printing) { interrupt_detail::EnterStep(printing_); }
InterruptHold::~InterruptHold() { interrupt_detail::LeaveStep(printing_); }
