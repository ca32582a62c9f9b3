#include "engine/parallel_blocks.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "base/thread_signals.h"
#include "engine/byte_buffer.h"
#include "engine/ebk2_block_steps.h"
#include "engine/inflate.h"

namespace engine_detail {
namespace {

// A packed buffer that grew past this for one unusual block gives the memory back once the block
// is written, so the window's buffers stay small whatever the book holds.
constexpr std::size_t kPackedBufferKept = 128u << 10;

// One block between being read and being written. Only the thread that holds it touches it: the
// reader until it is published, one helper until it is done, then the writer until it is written;
// the hand-overs go through the pipeline's mutex.
struct Slot {
  ByteBuffer packed;
  ByteBuffer text;
  std::size_t packedSize = 0;
  std::size_t counted = 0;  // packed bytes it holds towards kPackedBytesInFlight
  ConvertResult rc = CONVERT_OK;
  Ebk2ReadFailure failure;
  std::size_t textLength = 0;
  ByteBuffer transcoded;  // when the text is transcoded: the block's, transcoded alone by its helper
  TranscodedAlone alone;
  bool transcodedAlone = false;
  bool done = false;  // under the pipeline's mutex
};

// Three kinds of thread, each doing one thing so that none waits for another's file traffic: the
// converting thread reads packed blocks in table order, helpers inflate them (and transcode them,
// each on its own), one writer hands them to the sink in table order. Reading the book and writing the text each take as long as a copy of
// its bytes, so on one thread together they were the limit. A mutex and condition variables, not
// latches or semaphores: mingw's std::latch can miss a wake-up.
class BlockPipeline {
public:
  BlockPipeline(Slot* slots, unsigned window, int count, BlockSink& sink) noexcept
      : slots_(slots), window_(window), count_(count), sink_(sink) {}
  ~BlockPipeline() {
    EndReading();
    if (writer_.joinable()) writer_.join();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& thread : helpers_) thread.join();
  }
  BlockPipeline(const BlockPipeline&) = delete;
  BlockPipeline& operator=(const BlockPipeline&) = delete;

  // Starts up to helpers helpers and the writer; false when not one helper, or no writer, could be
  // started (then nothing has been handed to the sink).
  bool Start(unsigned helpers) noexcept {
    try {
      helpers_.reserve(helpers);
      for (unsigned i = 0; i < helpers; ++i) helpers_.push_back(StartThread([this] { Help(); }));
    } catch (...) {
      // Fewer helpers than asked for only make the book slower.
    }
    if (helpers_.empty()) return false;
    try {
      writer_ = StartThread([this] { Write(); });
    } catch (...) {
      return false;
    }
    return true;
  }

  // Waits until block index may be read into its slot: the block the window places before it is
  // written, and its packed bytes fit beside those in flight (a block is always read once it is
  // the next to write). False when the writer has stopped and no later block is wanted.
  bool WaitForRoom(int index, std::size_t packedSize) noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    readerWaits_ = true;
    roomFreed_.wait(lock, [&] {
      return writerStopped_ || (index - written_ < static_cast<int>(window_) &&
                                (index == written_ || packedInFlight_ + packedSize <= kPackedBytesInFlight));
    });
    readerWaits_ = false;
    return !writerStopped_;
  }

  // Block index has been read into its slot (or failed to read): a helper may take it.
  void Publish(int index) noexcept {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Slot& slot = SlotOf(index);
      slot.done = false;
      packedInFlight_ += slot.counted;
      published_ = index + 1;
    }
    workReady_.notify_one();
  }

  // No block is read after those published: the writer ends once it has written them.
  void EndReading() noexcept {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (readingEnded_) return;
      readingEnded_ = true;
    }
    blockDone_.notify_one();
  }

  // Returns once the writer has handed its last block to the sink.
  void WaitForWriter() noexcept {
    EndReading();
    if (writer_.joinable()) writer_.join();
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
      const bool wanted = !writerStopped_;
      Slot& slot = SlotOf(index);
      lock.unlock();
      if (slot.rc == CONVERT_OK && wanted) {
        slot.textLength = BLOCK_BUFFER_SIZE;
        slot.rc = InflatePackedBlock(inflater, slot.packed.data(), slot.packedSize, slot.text.data(),
                                     &slot.textLength, &slot.failure);
        const TextWriter& writer = sink_.Writer();
        slot.transcodedAlone = slot.rc == CONVERT_OK && writer.Transcodes() &&
                               writer.TranscodeAlone(slot.text.data(), slot.textLength, slot.transcoded.data(), &slot.alone);
      }
      lock.lock();
      slot.done = true;
      // Only the block the writer waits for wakes it, and after the lock is let go, so that it does
      // not wake only to sleep again on the mutex.
      if (index == writerWaitsFor_) {
        lock.unlock();
        blockDone_.notify_one();
        lock.lock();
      }
    }
  }

  // Waits until block index is inflated; false when reading ended before it.
  bool WaitUntilDone(int index) noexcept {
    std::unique_lock<std::mutex> lock(mutex_);
    writerWaitsFor_ = index;
    blockDone_.wait(lock, [&] { return (index < published_ && SlotOf(index).done) || (readingEnded_ && index >= published_); });
    writerWaitsFor_ = -1;
    return index < published_;
  }

  void Write() noexcept {
    int next = 0;
    for (; next < count_ && WaitUntilDone(next); ++next) {
      Slot& slot = SlotOf(next);
      const bool goOn = sink_.Take(next, slot.rc, slot.failure, slot.text.data(), slot.textLength,
                                   slot.transcodedAlone ? &slot.alone : nullptr);
      if (slot.packed.capacity() > kPackedBufferKept) slot.packed.Release();
      bool wake;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        written_ = next + 1;
        packedInFlight_ -= slot.counted;
        writerStopped_ = !goOn;
        wake = readerWaits_;
      }
      if (wake) roomFreed_.notify_one();
      if (!goOn) return;
    }
    if (next == count_) sink_.Finish();
  }

  Slot* slots_;
  unsigned window_;
  int count_;
  BlockSink& sink_;  // the writer's alone
  std::mutex mutex_;
  std::condition_variable workReady_;  // helpers wait for a block to inflate
  std::condition_variable blockDone_;  // the writer waits for the next block in table order
  std::condition_variable roomFreed_;  // the reader waits for a slot
  int published_ = 0;   // blocks 0 to published_ - 1 are read
  int taken_ = 0;       // blocks 0 to taken_ - 1 were taken by a helper
  int written_ = 0;     // blocks 0 to written_ - 1 went to the sink
  std::size_t packedInFlight_ = 0;
  int writerWaitsFor_ = -1;
  bool readerWaits_ = false;
  bool readingEnded_ = false;
  bool writerStopped_ = false;  // the sink wants no later block
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
  std::thread writer_;
};

}  // namespace

bool InflateBlocksInParallel(BookFile& source, const Ebk2Header& header, const Ebk2BlockEntry* blocks,
                             unsigned helpers, BlockSink& sink) noexcept {
  const int count = header.blockCount;
  helpers = std::min({helpers, kMaxBlockHelpers, static_cast<unsigned>(std::max(count, 1))});
  const unsigned window = std::min(helpers * kBlocksInFlightPerHelper, kMaxBlocksInFlight);
  std::unique_ptr<Slot[]> slots(new (std::nothrow) Slot[window]);
  if (!slots) return false;
  const std::size_t transcodedRoom = sink.Writer().Transcodes() ? sink.Writer().TranscodedRoom() : 0;
  for (unsigned i = 0; i < window; ++i)
    if (!slots[i].text.Reserve(BLOCK_BUFFER_SIZE) || !slots[i].transcoded.Reserve(transcodedRoom)) return false;
  BlockPipeline pipeline(slots.get(), window, count, sink);
  if (!pipeline.Start(helpers)) return false;

  for (int next = 0; next < count && pipeline.WaitForRoom(next, blocks[next].packedSize); ++next) {
    Slot& slot = pipeline.SlotOf(next);
    slot.packedSize = blocks[next].packedSize;
    const ConvertResult rc = ReadPackedBlock(source, header, blocks[next], slot.packed, &slot.failure);
    slot.rc = rc;
    slot.transcodedAlone = false;
    slot.counted = rc == CONVERT_OK ? slot.packedSize : 0;
    pipeline.Publish(next);  // the slot is a helper's from here on
    // The writer stops at this block; nothing after it is wanted.
    if (rc != CONVERT_OK && !sink.Salvages()) break;
  }
  pipeline.WaitForWriter();
  return true;
}

}  // namespace engine_detail
