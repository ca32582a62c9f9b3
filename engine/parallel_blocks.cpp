#include "engine/parallel_blocks.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/byte_buffer.h"
#include "engine/ebk2_block_steps.h"
#include "engine/inflate.h"

namespace engine_detail {
namespace {

// A packed buffer that grew past this for one unusual block gives the memory back once the block
// is written, so the window's buffers stay small whatever the book holds.
constexpr std::size_t kPackedBufferKept = 128u << 10;

// One block between being read and being written. Only the thread that holds it touches it: the
// reader until it is published, one helper until it is done, then the writer; the hand-overs go
// through the pool's mutex.
struct Slot {
  ByteBuffer packed;
  ByteBuffer text;
  std::size_t packedSize = 0;
  std::size_t counted = 0;  // packed bytes it holds towards kPackedBytesInFlight
  ConvertResult rc = CONVERT_OK;
  Ebk2ReadFailure failure;
  std::size_t textLength = 0;
  bool done = false;  // under the pool's mutex
};

// The helper threads and the hand-over of blocks to them and back. A mutex and condition
// variables, not latches or semaphores: mingw's std::latch can miss a wake-up.
class HelperPool {
public:
  HelperPool(Slot* slots, unsigned window) noexcept : slots_(slots), window_(window) {}
  ~HelperPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  HelperPool(const HelperPool&) = delete;
  HelperPool& operator=(const HelperPool&) = delete;

  // Starts up to count helpers; false when not one could be started.
  bool Start(unsigned count) noexcept {
    try {
      threads_.reserve(count);
      for (unsigned i = 0; i < count; ++i) threads_.emplace_back([this] { Help(); });
    } catch (...) {
      // Fewer helpers than asked for only make the book slower.
    }
    return !threads_.empty();
  }

  // Block index has been read into its slot (or failed to read): a helper may take it.
  void Publish(int index) noexcept {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      SlotOf(index).done = false;
      published_ = index + 1;
    }
    workReady_.notify_one();
  }

  void WaitUntilDone(int index) noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    waitingFor_ = index;
    blockDone_.wait(lock, [&] { return SlotOf(index).done; });
    waitingFor_ = -1;
  }

  Slot& SlotOf(int index) noexcept { return slots_[static_cast<unsigned>(index) % window_]; }

private:
  void Help() noexcept {
    Inflater inflater;  // this thread's own, for every block it inflates
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      workReady_.wait(lock, [&] { return stopping_ || taken_ < published_; });
      if (stopping_) return;
      const int index = taken_++;
      Slot& slot = SlotOf(index);
      lock.unlock();
      if (slot.rc == CONVERT_OK) {
        slot.textLength = BLOCK_BUFFER_SIZE;
        slot.rc = InflatePackedBlock(inflater, slot.packed.data(), slot.packedSize, slot.text.data(),
                                     &slot.textLength, &slot.failure);
      }
      lock.lock();
      slot.done = true;
      // Only the block the writer waits for wakes it, and after the lock is let go, so that it does
      // not wake only to sleep again on the mutex.
      if (index == waitingFor_) {
        lock.unlock();
        blockDone_.notify_one();
        lock.lock();
      }
    }
  }

  Slot* slots_;
  unsigned window_;
  std::mutex mutex_;
  std::condition_variable workReady_;
  std::condition_variable blockDone_;
  int published_ = 0;  // blocks 0 to published_ - 1 are read
  int taken_ = 0;      // blocks 0 to taken_ - 1 were taken by a helper
  int waitingFor_ = -1;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // last: joined before the rest goes
};

}  // namespace

bool InflateBlocksInParallel(std::FILE* source, const Ebk2Header& header, const Ebk2BlockEntry* blocks,
                             unsigned helpers, BlockSink& sink) noexcept {
  const int count = header.blockCount;
  helpers = std::min({helpers, kMaxBlockHelpers, static_cast<unsigned>(std::max(count, 1))});
  const unsigned window = std::min(helpers * kBlocksInFlightPerHelper, kMaxBlocksInFlight);
  std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[window]);
  if (!slots) return false;
  for (unsigned i = 0; i < window; ++i)
    if (!slots[i].text.Reserve(BLOCK_BUFFER_SIZE)) return false;
  HelperPool pool(slots.get(), window);
  if (!pool.Start(helpers)) return false;

  int nextRead = 0;
  std::size_t packedInFlight = 0;
  bool readingOn = true;  // false once a block failed to read and no later block is wanted
  for (int next = 0; next < count; ++next) {
    // Read ahead while the window has room; a block is always read once it is the next to write.
    while (readingOn && nextRead < count && nextRead - next < static_cast<int>(window) &&
           (nextRead == next || packedInFlight + blocks[nextRead].packedSize <= kPackedBytesInFlight)) {
      Slot& slot = pool.SlotOf(nextRead);
      slot.packedSize = blocks[nextRead].packedSize;
      slot.rc = ReadPackedBlock(source, header, blocks[nextRead], slot.packed, &slot.failure);
      slot.counted = slot.rc == CONVERT_OK ? slot.packedSize : 0;
      packedInFlight += slot.counted;
      if (slot.rc != CONVERT_OK && !sink.Salvages()) readingOn = false;
      pool.Publish(nextRead++);
    }
    pool.WaitUntilDone(next);
    Slot& slot = pool.SlotOf(next);
    const bool goOn = sink.Take(next, slot.rc, slot.failure, slot.text.data(), slot.textLength);
    packedInFlight -= slot.counted;
    if (slot.packed.capacity() > kPackedBufferKept) slot.packed.Release();
    if (!goOn) return true;
  }
  sink.Finish();
  return true;
}

}  // namespace engine_detail
