// Signals meet a thread only while its own function runs, never while the C library or a
// sanitizer's runtime is still setting it up or taking it down.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

#include "base/thread_signals.h"

namespace {

// Where the calling thread is in its life, for the handler below.
enum : int { kBeforeFunction = 0, kInFunction = 1, kAfterFunction = 2 };
thread_local volatile std::sig_atomic_t t_phase = kBeforeFunction;
// Its destructor runs as the thread ends, once its function (and StartThread's wrapping) returned.
struct MarksTheEnd {
  ~MarksTheEnd() { t_phase = kAfterFunction; }
};

std::atomic<int> g_taken{0};
std::atomic<int> g_outside{0};
// Threads made by StartThread mark their phase only once their function runs, a moment after they
// take signals: for them only the end is looked at.
std::atomic<bool> g_startMarked{true};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

extern "C" void CountWhereTaken(int) {
  g_taken.fetch_add(1);
  if (t_phase == kAfterFunction || (t_phase == kBeforeFunction && g_startMarked.load())) g_outside.fetch_add(1);
}

sigset_t MaskOfThisThread() {
  sigset_t mask;
  ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  return mask;
}

// SIGPIPE is the one a sanitizer runs at once (it counts it among the signals a thread raises
// itself): on a thread it had not set up yet, the handler crashed.
TEST(ThreadSignalsTest, SignalSentToTheProcessNeverMeetsAThreadOutsideItsFunction) {
  struct sigaction counting {}, before {};
  counting.sa_handler = CountWhereTaken;
  counting.sa_flags = SA_RESTART;
  ASSERT_EQ(::sigaction(SIGPIPE, &counting, &before), 0);
  // This thread and the sender hold it off: only the starter below and the threads it starts take it.
  sigset_t pipe, mask;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe, &mask);
  std::atomic<bool> sending{true};
  std::thread sender([&] {
    while (sending.load()) {
      ::kill(::getpid(), SIGPIPE);
      sched_yield();
    }
  });
  std::thread starter([&] {
    t_phase = kInFunction;
    ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);  // so each thread it starts takes it in turn
    // Its two halves as StartThread puts them together, the phase marked before signals are taken.
    for (int i = 0; i < 400; ++i) {
      thread_signals::HeldWhileStarting held;
      std::thread([mask = held.Before()] {
        t_phase = kInFunction;
        thread_signals::TakenWhileRunning taking(mask);
        thread_local MarksTheEnd marks;
        sched_yield();  // a moment for a signal to come in the function too
      }).join();
    }
    g_startMarked.store(false);
    for (int i = 0; i < 400; ++i) {
      StartThread([] {
        t_phase = kInFunction;
        thread_local MarksTheEnd marks;
        sched_yield();
      }).join();
    }
    ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  });
  starter.join();
  sending.store(false);
  sender.join();
  // A signal still waiting is dropped with the handler, before this thread takes signals again.
  struct sigaction ignoring {};
  ignoring.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignoring, nullptr);
  ::sigaction(SIGPIPE, &before, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  EXPECT_EQ(g_outside.load(), 0) << "of " << g_taken.load() << " signals taken";
  EXPECT_GT(g_taken.load(), 0);
}

TEST(ThreadSignalsTest, FunctionTakesSignalsAsItsStarterDidAndTheStarterKeepsItsMask) {
  sigset_t user1, before;
  sigemptyset(&user1);
  sigaddset(&user1, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &user1, &before);
  sigset_t inFunction, atEnd;
  StartThread([&] {
    inFunction = MaskOfThisThread();
    struct AtEnd {
      sigset_t* mask = nullptr;
      ~AtEnd() { *mask = MaskOfThisThread(); }
    };
    thread_local AtEnd end;
    end.mask = &atEnd;
  }).join();
  const sigset_t starter = MaskOfThisThread();
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);

  EXPECT_TRUE(sigismember(&inFunction, SIGUSR1));
  for (int open : {SIGPIPE, SIGINT, SIGTERM, SIGUSR2}) EXPECT_FALSE(sigismember(&inFunction, open)) << open;
  EXPECT_TRUE(sigismember(&starter, SIGUSR1));
  for (int open : {SIGPIPE, SIGINT, SIGTERM, SIGUSR2}) EXPECT_FALSE(sigismember(&starter, open)) << open;
  // At the thread's end every signal from outside waits; those of a fault never do.
  for (int held : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGUSR2}) EXPECT_TRUE(sigismember(&atEnd, held)) << held;
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) EXPECT_FALSE(sigismember(&atEnd, fault)) << fault;
}

}  // namespace

#endif
