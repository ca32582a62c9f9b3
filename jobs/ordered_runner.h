// Runs numbered tasks on a few worker threads and hands their results back in number order.
#ifndef PAGEWISP_JOBS_ORDERED_RUNNER_H
#define PAGEWISP_JOBS_ORDERED_RUNNER_H

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// work(i) -> Result runs on one of `workers` threads, which take the next number from a shared
// counter, so at most `workers` tasks are ever under way. On the calling thread: finished(count, i)
// each time task i finishes (count: tasks finished so far, in any order), and deliver(i, result) for
// i = 0, 1, 2, ... as soon as every task before i was delivered. Once stopsRun(result) is true for a
// finished task, no new number is handed out; tasks already under way finish and are delivered.
// mayStart() is asked before each number is handed out, on the thread that would take it: once it
// says false, no new task starts either. Returns how many tasks were started: exactly the numbers
// below it.
template <class Result, class Work, class StopsRun, class Finished, class Deliver, class MayStart>
std::size_t RunInOrder(std::size_t count, unsigned workers, Work work, StopsRun stopsRun, Finished finished,
                       Deliver deliver, MayStart mayStart) {
  workers = static_cast<unsigned>(std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1)));
  if (workers == 1) {
    // One at a time needs no thread: each result is delivered the moment it exists.
    std::size_t i = 0;
    for (; i < count && mayStart(); ++i) {
      Result result = work(i);
      const bool stop = stopsRun(static_cast<const Result&>(result));
      finished(i + 1, i);
      deliver(i, std::move(result));
      if (stop) return i + 1;
    }
    return i;
  }

  std::atomic<std::size_t> next{0};
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::optional<Result>> ready(count);
  std::vector<std::size_t> newlyFinished;  // numbers finished since the calling thread last looked
  unsigned workersDone = 0;
  std::size_t nextToDeliver = 0;  // the calling thread's place, read by workers under the lock
  // Waking the calling thread for every task would take a core's share from the workers when tasks
  // are small: it is woken when the task it waits for is done, else at most every few milliseconds
  // so that the progress count still moves.
  constexpr auto kWakeInterval = std::chrono::milliseconds(50);
  auto lastWake = std::chrono::steady_clock::now();

  auto worker = [&] {
    while (!stopping.load(std::memory_order_acquire)) {
      if (!mayStart()) {
        stopping.store(true, std::memory_order_release);
        break;
      }
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) break;
      Result result = work(i);
      const bool stop = stopsRun(static_cast<const Result&>(result));
      if (stop) stopping.store(true, std::memory_order_release);
      std::unique_lock<std::mutex> lock(mutex);
      ready[i].emplace(std::move(result));
      newlyFinished.push_back(i);
      const auto now = std::chrono::steady_clock::now();
      const bool wake = i == nextToDeliver || stop || now - lastWake >= kWakeInterval;
      if (wake) lastWake = now;
      // Woken under the lock, the calling thread would at once wait for it again.
      lock.unlock();
      if (wake) changed.notify_one();
    }
    std::lock_guard<std::mutex> lock(mutex);
    ++workersDone;
    changed.notify_one();
  };
  std::vector<std::jthread> threads;
  threads.reserve(workers);
  for (unsigned w = 0; w < workers; ++w) threads.emplace_back(worker);

  std::size_t finishedCount = 0;
  std::unique_lock<std::mutex> lock(mutex);
  for (;;) {
    changed.wait(lock, [&] { return !newlyFinished.empty() || workersDone == workers; });
    std::vector<std::size_t> justFinished;
    justFinished.swap(newlyFinished);
    std::vector<std::pair<std::size_t, Result>> deliverable;
    while (nextToDeliver < count && ready[nextToDeliver]) {
      deliverable.emplace_back(nextToDeliver, std::move(*ready[nextToDeliver]));
      ready[nextToDeliver].reset();
      ++nextToDeliver;
    }
    const bool allDone = workersDone == workers && newlyFinished.empty();
    // Printing happens unlocked, so workers never wait for the terminal.
    lock.unlock();
    for (std::size_t i : justFinished) finished(++finishedCount, i);
    for (auto& [i, result] : deliverable) deliver(i, std::move(result));
    lock.lock();
    if (allDone && newlyFinished.empty()) break;
  }
  lock.unlock();
  threads.clear();
  // Every number handed out below count was started; the counter may have run past the end.
  return std::min(next.load(), count);
}

template <class Result, class Work, class StopsRun, class Finished, class Deliver>
std::size_t RunInOrder(std::size_t count, unsigned workers, Work work, StopsRun stopsRun, Finished finished,
                       Deliver deliver) {
  return RunInOrder<Result>(count, workers, std::move(work), std::move(stopsRun), std::move(finished),
                            std::move(deliver), [] { return true; });
}

#endif
