#include "cli/interrupt_cleanup.h"

#include <windows.h>

#include <atomic>
#include <cstring>

#include "cli/cli_options.h"

namespace {

// The console control handler runs on a thread of its own while the workers go on; it reads one
// fixed table of paths, as the POSIX signal handler does.
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[MAX_PATH * 4] = {};
};

Slot g_slots[kMaxJobs];

BOOL WINAPI RemoveTemporaryFilesAndExit(DWORD event) {
  // Files are created with FILE_SHARE_DELETE: removing one still open marks it, and it vanishes
  // when the process ends below.
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == kLive) DeleteFileA(slot.path);
  }
  ExitProcess(event == CTRL_C_EVENT ? kExitInterrupted : kExitTerminated);
}

}  // namespace

void InstallInterruptCleanup() { SetConsoleCtrlHandler(RemoveTemporaryFilesAndExit, TRUE); }

int RegisterTemporaryFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= sizeof g_slots[0].path) return -1;
  for (int i = 0; i < static_cast<int>(kMaxJobs); ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
      std::memcpy(g_slots[i].path, path, length + 1);
      g_slots[i].state.store(kLive, std::memory_order_release);
      return i;
    }
  }
  return -1;
}

void ReleaseTemporaryFile(int slot) {
  if (slot >= 0 && slot < static_cast<int>(kMaxJobs)) g_slots[slot].state.store(kFree, std::memory_order_release);
}

InterruptHold::InterruptHold() = default;
InterruptHold::~InterruptHold() = default;
