// The engine's libdeflate decompressor belongs to one Inflater (one conversion): made on its first
// stream, reused by every later one, freed with it, never seen by another thread and never left to
// the end of a thread.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/converter.h"
#include "engine/inflate.h"
#include "tests/support/byte_order_marks.h"
#include "tests/support/ebk2_builder.h"

#if PAGEWISP_EXPECT_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

using engine_detail::Inflater;
using testsupport::BookSpec;
using testsupport::BuildBook;
using testsupport::kUtf16LeBom;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Utf16Le;
using testsupport::WriteFile;

constexpr int kThreads = 4;

// std::latch in the mingw build's C++ library (GCC 12) waits through a shared pool of condition
// variables and can miss the wake-up when threads arrive on a loaded machine: the test then hangs for
// ever under Wine. A mutex and a condition variable with a predicate cannot miss it.
class Latch {
public:
  explicit Latch(int count) : count_(count) {}
  void CountDown() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (count_ > 0 && --count_ == 0) reached_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    reached_.wait(lock, [this] { return count_ == 0; });
  }
  void ArriveAndWait() {
    CountDown();
    Wait();
  }

private:
  std::mutex mutex_;
  std::condition_variable reached_;
  int count_;
};

// A text of its own for each thread, so that a decompressor or buffer shared by mistake shows up as
// another thread's words in the output.
std::string TextOfThread(int thread) {
  std::string text;
  for (int line = 0; line < 200; ++line)
    text += "第" + std::to_string(thread) + "卷，第" + std::to_string(line) + "行：" +
            std::string(testsupport::SampleChineseText().substr(0, 3 * (1 + (line * 7 + thread) % 40))) + "\n";
  return Utf16Le(text);
}

bool InflatesTo(Inflater& inflater, const std::string& packed, const std::string& text) {
  std::string out(text.size(), '\0');
  std::size_t length = out.size();
  return inflater.Uncompress(reinterpret_cast<unsigned char*>(out.data()), &length,
                             reinterpret_cast<const unsigned char*>(packed.data()), packed.size()) == Z_OK &&
         out == text;
}

TEST(InflatePerThread, ConversionsOnSeveralThreadsAtOnceKeepEachBookItsOwnText) {
  TempDir dir;
  std::vector<std::string> texts;
  for (int t = 0; t < kThreads; ++t) {
    texts.push_back(TextOfThread(t));
    BookSpec recipe;
    recipe.blocks = testsupport::SplitBlocks(texts.back(), 4096);
    recipe.compressionLevel = 1 + 3 * t % 9;
    WriteFile(dir / ("book" + std::to_string(t) + ".ebk2"), BuildBook(recipe));
  }

  constexpr int kRounds = 25;
  std::vector<int> failures(kThreads, 0);
  Latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      const std::string source = dir / ("book" + std::to_string(t) + ".ebk2");
      start.ArriveAndWait();  // all threads inflate at the same time
      for (int round = 0; round < kRounds; ++round) {
        const std::string target = dir / ("book" + std::to_string(t) + "-" + std::to_string(round % 2) + ".txt");
        if (ConvertEbk2File(source.c_str(), target.c_str()) != CONVERT_OK ||
            ReadFile(target) != kUtf16LeBom + texts[t])
          ++failures[t];
      }
    });
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

// Threads that convert and end while other threads reuse the memory the ending threads gave back.
// Nothing of an inflater may be touched once its thread has ended: under mingw a thread_local's
// destructor runs after the thread library has freed its storage, and a decompressor pointer read
// from there is whatever another thread wrote since, which the heap then refuses to free.
TEST(InflatePerThread, ThreadsThatEndWhileOthersReuseTheirMemoryNeverTouchIt) {
  const std::string text = TextOfThread(0);
  const std::string packed = testsupport::Deflate(text, 6);
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  // Small blocks filled with a pattern that is no pointer, as path strings would fill them.
  auto churn = [&] {
    while (!done.load()) {
      std::vector<char*> blocks;
      for (std::size_t size = 8; size <= 96; size += 8) {
        char* block = static_cast<char*>(std::malloc(size));
        if (block == nullptr) continue;
        std::memset(block, 0x5C, size);
        blocks.push_back(block);
      }
      for (char* block : blocks) std::free(block);
    }
  };
  std::vector<std::thread> churners;
  for (int c = 0; c < 2; ++c) churners.emplace_back(churn);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::thread> converters;
    for (int t = 0; t < kThreads; ++t)
      converters.emplace_back([&] {
        Inflater inflater;
        if (!InflatesTo(inflater, packed, text)) ++wrong;
      });
    for (auto& thread : converters) thread.join();
  }
  done = true;
  for (auto& thread : churners) thread.join();
  EXPECT_EQ(wrong, 0);
}

#if PAGEWISP_EXPECT_LIBDEFLATE

std::atomic<int> allocations{0};
std::atomic<int> releases{0};
void* CountingMalloc(std::size_t size) {
  ++allocations;
  return std::malloc(size);
}
void CountingFree(void* p) {
  ++releases;
  std::free(p);
}

// libdeflate's memory hooks are the library's own, for the whole process: restored on every exit.
class CountingLibdeflateMemory {
public:
  CountingLibdeflateMemory() { libdeflate_set_memory_allocator(CountingMalloc, CountingFree); }
  ~CountingLibdeflateMemory() { libdeflate_set_memory_allocator(std::malloc, std::free); }
};

// Each conversion's Inflater makes one decompressor for all its streams and frees it itself, on the
// thread that used it, while that thread still runs.
TEST(InflatePerThread, EachInflaterMakesOneDecompressorForAllItsStreamsAndFreesItItself) {
  CountingLibdeflateMemory counting;
  const std::string text = TextOfThread(0);
  const std::string packed = testsupport::Deflate(text, 6);
  const int allocationsBefore = allocations, releasesBefore = releases;

  constexpr int kInflatersPerThread = 3, kStreamsPerInflater = 5;
  std::atomic<int> wrong{0};
  Latch inflated(kThreads), counted(1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kInflatersPerThread; ++i) {
        Inflater inflater;  // as each conversion makes its own
        if (!inflater.UsesLibdeflate()) ++wrong;
        for (int s = 0; s < kStreamsPerInflater; ++s) {
          if (!InflatesTo(inflater, packed, text)) ++wrong;
        }
      }
      inflated.CountDown();
      counted.Wait();  // stay alive until the counts are taken
    });
  inflated.Wait();
  const int allocationsWhileAllAlive = allocations - allocationsBefore;
  const int releasesWhileAllAlive = releases - releasesBefore;
  counted.CountDown();
  for (auto& thread : threads) thread.join();

  constexpr int kInflaters = kThreads * kInflatersPerThread;
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(allocationsWhileAllAlive, kInflaters) << "one decompressor per Inflater, not per stream";
  EXPECT_EQ(releasesWhileAllAlive, kInflaters) << "every Inflater frees its own, before its thread ends";
  EXPECT_EQ(releases - releasesBefore, kInflaters) << "nothing is freed when a thread ends";
}

#endif

}  // namespace
