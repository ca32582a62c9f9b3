// Independent pieces of one step shared out over a few threads, the calling one among them.
#ifndef PAGEWISP_JOBS_SHARED_WORK_H
#define PAGEWISP_JOBS_SHARED_WORK_H

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "base/joining_thread.h"

// Calls work(i) once for each i below count, on up to `workers` threads, and returns once every call
// has; pieces are taken in number order. Where no further thread can be had, fewer do it all. The
// first exception a piece throws ends the handing out, and is rethrown here once every thread ended.
template <class Work>
void RunOnWorkers(std::size_t count, unsigned workers, const Work& work) {
  std::atomic<std::size_t> next{0};
  std::mutex failing;
  std::exception_ptr thrown;
  const auto take = [&]() noexcept {
    for (std::size_t i; (i = next.fetch_add(1)) < count;) {
      try {
        work(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(failing);
        if (!thrown) thrown = std::current_exception();
        next.store(count);
      }
    }
  };
  {
    std::vector<JoiningThread> helpers;
    const std::size_t wanted = std::min<std::size_t>(std::max(workers, 1u), count);
    try {
      helpers.reserve(wanted);
      for (std::size_t w = 1; w < wanted; ++w) helpers.emplace_back(take);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    take();
  }
  if (thrown) std::rethrow_exception(thrown);
}

#endif
