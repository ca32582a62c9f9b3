// The engine's libdeflate decompressor belongs to one thread: made on its first stream, reused by
// every conversion on that thread, freed when the thread ends, and never seen by another thread.
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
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

// Under mingw the destructor of a thread_local runs from the thread library's exit hooks, linked
// statically here; a thread that ends must free its decompressor there, without crashing.
TEST(InflatePerThread, EachThreadMakesOneDecompressorForAllItsStreamsAndFreesItAtExit) {
  CountingLibdeflateMemory counting;
  const std::string text = TextOfThread(0);
  const std::string packed = testsupport::Deflate(text, 6);
  const int allocationsBefore = allocations, releasesBefore = releases;

  constexpr int kInflatersPerThread = 3, kStreamsPerInflater = 5;
  std::atomic<int> wrong{0};
  std::atomic<int> allocationsWhileAllAlive{-1};
  Latch inflated(kThreads), counted(1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < kInflatersPerThread; ++i) {
        Inflater inflater;  // as each conversion makes its own
        if (!inflater.UsesLibdeflate()) ++wrong;
        for (int s = 0; s < kStreamsPerInflater; ++s) {
          std::string out(text.size(), '\0');
          std::size_t length = out.size();
          if (inflater.Uncompress(reinterpret_cast<unsigned char*>(out.data()), &length,
                                  reinterpret_cast<const unsigned char*>(packed.data()), packed.size()) != Z_OK ||
              out != text)
            ++wrong;
        }
      }
      inflated.CountDown();
      counted.Wait();  // stay alive until the count of live decompressors is taken
    });
  inflated.Wait();
  allocationsWhileAllAlive = allocations - allocationsBefore;
  const int releasesWhileAllAlive = releases - releasesBefore;
  counted.CountDown();
  for (auto& thread : threads) thread.join();

  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(allocationsWhileAllAlive, kThreads) << "one decompressor per thread, not per Inflater or stream";
  EXPECT_EQ(releasesWhileAllAlive, 0) << "a decompressor freed while its thread still runs";
  EXPECT_EQ(releases - releasesBefore, kThreads) << "every thread frees its own when it ends";
  EXPECT_EQ(allocations - allocationsBefore, kThreads);
}

#endif

}  // namespace
