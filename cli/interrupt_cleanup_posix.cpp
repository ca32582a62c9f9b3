#include "cli/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include "cli/cli_options.h"

namespace {

// A signal handler can reach nothing but process-wide state, and may only read plain memory and
// lock-free atomics, call unlink and _exit: hence one fixed table of paths, no allocation.
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};

Slot g_slots[kMaxJobs];
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RemoveTemporaryFilesAndExit(int signalNumber) {
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == kLive) ::unlink(slot.path);
  }
  ::_exit(signalNumber == SIGINT ? kExitInterrupted : kExitTerminated);
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void InstallInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryFilesAndExit;
  action.sa_mask = InterruptSignals();  // one handler at a time: the second signal waits, then finds us gone
  for (int signalNumber : {SIGINT, SIGTERM}) ::sigaction(signalNumber, &action, nullptr);
}

int RegisterTemporaryFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= PATH_MAX) return -1;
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

static_assert(sizeof(sigset_t) <= 128, "InterruptHold keeps the signal mask in its own bytes");

InterruptHold::InterruptHold() {
  const sigset_t set = InterruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
}

InterruptHold::~InterruptHold() { ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }
