#include "jobs/interrupt_cleanup.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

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
std::atomic<int> g_printsUnderWay{0};
std::atomic<bool> g_ending{false};
std::atomic<bool> g_endClaimed{false};  // by the one handler that ends the process
std::atomic<InPlaceLines*> g_inPlaceLines{nullptr};
static_assert(std::atomic<unsigned char>::is_always_lock_free && std::atomic<InPlaceLines*>::is_always_lock_free);
// Holds nested on one thread count once: only the outermost may wait for the end.
thread_local int t_stepDepth = 0;
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// For the handler's closing line.
std::atomic<const char*> g_programName{nullptr};
std::atomic<std::size_t> g_total{0};
std::atomic<std::size_t> g_started{0};
std::atomic<std::size_t> g_finished{0};
std::atomic<std::size_t> g_converted{0};
static_assert(std::atomic<std::size_t>::is_always_lock_free && std::atomic<const char*>::is_always_lock_free);

// Decimal digits without the C library, which a handler may not call.
const char* Decimal(std::size_t value, char (&buffer)[24]) {
  // 24 bytes hold the 20 digits of the largest 64-bit value and the terminator; digits are written
  // backwards from the end.
  char* end = buffer + sizeof buffer - 1;
  *end = '\0';
  char* p = end;
  // The body runs before the test, so 0 still gives "0".
  do {
    *--p = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return p;
}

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

void EnterStep(bool printing) {
  if (!printing && t_stepDepth++ > 0) return;
  std::atomic<int>& underWay = printing ? g_printsUnderWay : g_stepsUnderWay;
  underWay.fetch_add(1);
  if (g_ending.load()) {
    underWay.fetch_sub(1);
    WaitForTheEnd();
  }
}

void LeaveStep(bool printing) {
  if (!printing && --t_stepDepth > 0) return;
  (printing ? g_printsUnderWay : g_stepsUnderWay).fetch_sub(1);
}

void StopNewSteps() { g_ending.store(true); }

void RemoveEveryRegisteredFile(void (*remove)(const char* path)) {
  // Two signals at once (the console's Ctrl-C and Ctrl-Break, SIGPIPE in a worker as SIGTERM comes)
  // end the run once: the second would write the closing lines again.
  if (g_endClaimed.exchange(true)) WaitForTheEnd();
  g_ending.store(true);
  while (g_stepsUnderWay.load() > 0) {
  }
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kLive) remove(slot.path);
  }
}

void WaitForPrinting() {
  while (g_printsUnderWay.load() > 0) {
  }
}

void WriteInPlaceLines(void (*write)(const char* text, std::size_t length)) {
  const InPlaceLines* lines = g_inPlaceLines.load();
  if (lines == nullptr) return;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    if (!lines->PlacedUnprinted(i)) continue;
    write(lines->Line(i).data(), lines->Line(i).size());
    write("\n", 1);
  }
}

void WriteProgressLine(const char* cause, void (*write)(const char* text, std::size_t length)) {
  const char* name = g_programName.load();
  if (name == nullptr) return;
  const std::size_t total = g_total.load();
  // Clamped so that neither subtraction below can wrap. Total 5, started 3, finished 2 and
  // converted 1 read "1 of 5 books converted, 1 under way, 2 not tried".
  const std::size_t started = std::min(g_started.load(), total);
  const std::size_t finished = std::min(g_finished.load(), started);
  char converted[24], of[24], underWay[24], notTried[24];
  const char* pieces[] = {name, ": stopped by ", cause, ": ", Decimal(g_converted.load(), converted), " of ",
                          Decimal(total, of), total == 1 ? " book converted, " : " books converted, ",
                          Decimal(started - finished, underWay), " under way, ",
                          Decimal(total - started, notTried), " not tried\n"};
  for (const char* piece : pieces) write(piece, std::strlen(piece));
}

void SetRunForProgressLine(const char* programName, std::size_t totalBooks) {
  g_total.store(totalBooks);
  g_started.store(0);
  g_finished.store(0);
  g_converted.store(0);
  // Stored last, so a handler that sees a first name finds its counts already set.
  g_programName.store(programName);
}

}  // namespace interrupt_detail

void CountStartedBook() { g_started.fetch_add(1, std::memory_order_relaxed); }

void CountFinishedBook(bool converted) {
  if (converted) g_converted.fetch_add(1, std::memory_order_relaxed);
  g_finished.fetch_add(1, std::memory_order_relaxed);
}

void CountPlacedText(std::size_t book) {
  if (InPlaceLines* lines = g_inPlaceLines.load(); lines != nullptr && book < lines->size()) lines->Placed(book);
  CountFinishedBook(true);
}

InPlaceLines::InPlaceLines(std::size_t books)
    : books_(books), lines_(books), state_(std::make_unique<std::atomic<unsigned char>[]>(books)) {}

void InPlaceLines::Set(std::size_t book, std::string line) { lines_[book] = std::move(line); }

void InPlaceLines::Placed(std::size_t book) {
  if (!lines_[book].empty()) state_[book].store(kInPlace);
}

void InPlaceLines::Printed(std::size_t book) {
  state_[book].store(kPrinted);
  // Inside a printing hold the handler reads no line, so the memory can go: only lines waiting stay.
  std::string().swap(lines_[book]);
}

void ShowInPlaceLines(InPlaceLines* lines) { g_inPlaceLines.store(lines); }

int RegisterTemporaryFile(const char* path) {
  const std::size_t length = std::strlen(path);
  if (length >= kPathRoom) return kPathTooLongForCleanup;
  for (int i = 0; i < static_cast<int>(kTemporarySlots); ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kFilling)) {
      std::memcpy(g_slots[i].path, path, length + 1);
      g_slots[i].state.store(kLive);
      return i;
    }
  }
  return kCleanupTableFull;
}

void ReleaseTemporaryFile(int slot) {
  if (slot >= 0 && slot < static_cast<int>(kTemporarySlots)) g_slots[slot].state.store(kFree);
}
