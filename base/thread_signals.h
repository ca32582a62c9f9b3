// Threads that take signals only while their own function runs. Until a thread's function starts,
// and once it has returned, the thread is being set up or taken down by the C library and by a
// sanitizer's runtime, which cannot run a handler there (ThreadSanitizer ran one on a thread it had
// not yet set up, and crashed); a signal sent to the process meanwhile goes to another thread.
#ifndef PAGEWISP_BASE_THREAD_SIGNALS_H
#define PAGEWISP_BASE_THREAD_SIGNALS_H

#include <thread>
#include <utility>

namespace thread_signals {

// A thread's signal mask, copied as bytes (the platform's type stays out of this header).
struct SavedMask {
  alignas(8) unsigned char bytes[128] = {};
};

// While alive, the calling thread holds off every signal but those a fault raises, so that a thread
// it starts meanwhile starts with them held. Ends with the mask as it was.
class HeldWhileStarting {
public:
  HeldWhileStarting();
  ~HeldWhileStarting();
  HeldWhileStarting(const HeldWhileStarting&) = delete;
  HeldWhileStarting& operator=(const HeldWhileStarting&) = delete;

  const SavedMask& Before() const { return before_; }

private:
  SavedMask before_;
};

// Inside a new thread's function: the thread takes signals as the thread that started it did, until
// this ends; from then on, for the thread's own end, it holds them off again.
class TakenWhileRunning {
public:
  explicit TakenWhileRunning(const SavedMask& mask);
  ~TakenWhileRunning();
  TakenWhileRunning(const TakenWhileRunning&) = delete;
  TakenWhileRunning& operator=(const TakenWhileRunning&) = delete;
};

}  // namespace thread_signals

// A std::thread running function, which alone of the thread's life takes signals (see above).
template <class Function>
std::thread StartThread(Function&& function) {
  thread_signals::HeldWhileStarting held;
  return std::thread([mask = held.Before(), function = std::forward<Function>(function)]() mutable {
    thread_signals::TakenWhileRunning taking(mask);
    function();
  });
}

#endif
