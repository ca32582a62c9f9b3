// A thread that is joined when it goes out of scope, as std::jthread is, which not every C++
// library has (libc++ 14, the one macOS builds use, lacks it). No stop token: nothing here asks for one.
// Its function alone takes signals (base/thread_signals.h).
#ifndef PAGEWISP_BASE_JOINING_THREAD_H
#define PAGEWISP_BASE_JOINING_THREAD_H

#include <thread>
#include <utility>

#include "base/thread_signals.h"

class JoiningThread {
public:
  template <class Function>
  explicit JoiningThread(Function&& function) : thread_(StartThread(std::forward<Function>(function))) {}
  ~JoiningThread() {
    if (thread_.joinable()) thread_.join();
  }
  JoiningThread(JoiningThread&&) noexcept = default;
  JoiningThread& operator=(JoiningThread&&) = delete;  // would have to join or lose the thread it holds
  JoiningThread(const JoiningThread&) = delete;
  JoiningThread& operator=(const JoiningThread&) = delete;

private:
  std::thread thread_;
};

#endif
