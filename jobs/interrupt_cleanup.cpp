#include "jobs/interrupt_cleanup.h"

#include <atomic>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// A handler can reach nothing but process-wide state: hence one fixed table of paths, no allocation.
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2 };

constexpr std::size_t kPathRoom = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathRoom] = {};
};

Slot g_slots[kTemporarySlots];
std::atomic<int> g_stepsUnderWay{0};
std::atomic<bool> g_ending{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

[[noreturn]] void WaitForTheEnd() {
  for (;;) {
#ifdef _WIN32
    Sleep(INFINITE);
#else
    ::pause();
#endif
  }
}

}  // namespace

namespace interrupt_detail {

void EnterStep() {
  g_stepsUnderWay.fetch_add(1);
  if (g_ending.load()) {
    g_stepsUnderWay.fetch_sub(1);
    WaitForTheEnd();
  }
}

void LeaveStep() { g_stepsUnderWay.fetch_sub(1); }

void RemoveEveryRegisteredFile(void (*remove)(const char* path)) {
  g_ending.store(true);
  while (g_stepsUnderWay.load() > 0) {
  }
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kLive) remove(slot.path);
  }
}

}  // namespace interrupt_detail

int RegisterTemporaryFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= kPathRoom) return -1;
  for (int i = 0; i < static_cast<int>(kTemporarySlots); ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(g_slots[i].path, path, length + 1);
      g_slots[i].state.store(kLive);
      return i;
    }
  }
  return -1;
}

void ReleaseTemporaryFile(int slot) {
  if (slot >= 0 && slot < static_cast<int>(kTemporarySlots)) g_slots[slot].state.store(kFree);
}
