// What an interrupt meets on the thread it lands on, in a process of its own (a death test): the
// handler ends that process.
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

#include "jobs/interrupt_cleanup.h"

namespace {

// SIGPIPE lands on the thread that holds a lock which a thread inside a step waits for (as fopen
// and fclose take the C library's one list of streams on every thread). Done on that thread, the
// handler waited for the step to end, and the step for the lock: the run hung with its temporary
// file in place.
TEST(InterruptHandlerTest, SignalOnAThreadHoldingALockThatAStepWaitsForStillEndsTheRun) {
  const std::string path = (std::filesystem::path(::testing::TempDir()) /
                            (".held-lock-" + std::to_string(::getpid()) + ".txt.abcdef.part"))
                               .string();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EXIT(
      {
        ::alarm(60);  // a hang ends by SIGALRM, so the test says so instead of timing out
        InstallInterruptCleanup();
        if (RegisterTemporaryFile(path.c_str()) < 0) std::_Exit(2);
        std::mutex lock;
        lock.lock();
        std::atomic<bool> inStep{false};
        std::thread stepping([&] {
          InterruptHold hold;
          inStep.store(true);
          std::lock_guard<std::mutex> waits(lock);
        });
        while (!inStep.load()) std::this_thread::yield();
        ::raise(SIGPIPE);  // on this thread, the lock's holder
        lock.unlock();
        stepping.join();
        for (;;) ::pause();
      },
      ::testing::KilledBySignal(SIGPIPE), "");
  EXPECT_FALSE(std::filesystem::exists(path)) << "left behind: " << path;
  std::filesystem::remove(path);
}

}  // namespace
