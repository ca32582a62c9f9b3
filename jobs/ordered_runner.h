// Runs numbered tasks on a few worker threads and hands their results back in number order.
#ifndef PAGEWISP_JOBS_ORDERED_RUNNER_H
#define PAGEWISP_JOBS_ORDERED_RUNNER_H

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "base/joining_thread.h"
#include "jobs/lane_chooser.h"

// What RunInOrder does with each numbered task, and when it stops handing out numbers.
template <class Result>
struct OrderedTasks {
  // On one of the workers: task i's result.
  std::function<Result(std::size_t i)> work;
  // Under the runner's lock, once task i finished: true stops the run (no new number is handed out).
  std::function<bool(const Result& result)> stopsRun = [](const Result&) { return false; };
  // On the calling thread, each time a task finished, in any order: count finished so far.
  std::function<void(std::size_t count, std::size_t i)> finished = [](std::size_t, std::size_t) {};
  // On the calling thread, in number order: task i's result.
  std::function<void(std::size_t i, Result&& result)> deliver = [](std::size_t, Result&&) {};
  // On the thread that would take the next number, before it does: false starts no further task.
  std::function<bool()> mayStart = [] { return true; };
  // Tasks of one lane contend with each other (texts made in one folder, whose entries are changed
  // one at a time). With a lane for every task, a free worker takes the first task not started whose
  // lane has none under way, looking no further ahead than kSpreadWindow tasks past the first one
  // not delivered; when every lane there is busy, the first task not started. Tasks may then start
  // out of number order, so a task must never wait for a lower one. Empty: in number order.
  std::vector<std::size_t> lanes;
};

// tasks.work(i) runs on one of `workers` threads, which take the next number from a shared counter
// (or by lanes, see OrderedTasks::lanes), so at most `workers` tasks are ever under way.
// finished(count, i) is called each time task i finishes, and deliver(i, result) for i = 0, 1, 2, ...
// as soon as every task before i was delivered; once the workers have ended, the started tasks past
// one that never started (taken by lanes ahead of a stop) follow, in number order.
// Once stopsRun(result) is true for finished task f, no task after f is handed out (deciding that and
// taking a number are one step), while every task before f still starts (in number order these have
// all started already); tasks already under way finish and are delivered. Once mayStart() says false,
// no new task starts at all. Returns how many tasks were started: in number order exactly the numbers
// below it. An exception thrown by work stops the run as mayStart does; the tasks before it are
// delivered, and it is rethrown on the calling thread once every worker has ended.
template <class Result>
std::size_t RunInOrder(std::size_t count, unsigned workers, const OrderedTasks<Result>& tasks) {
  const auto& work = tasks.work;
  const auto& stopsRun = tasks.stopsRun;
  const auto& finished = tasks.finished;
  const auto& deliver = tasks.deliver;
  const auto& mayStart = tasks.mayStart;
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

  std::mutex mutex;
  std::condition_variable changed;
  // Under the lock: a number is taken only while no finished task has stopped the run, and a
  // finished task's verdict is made under the same lock, so no task starts once a stop is known.
  std::size_t next = 0;      // in number order: the next number to take
  std::size_t started = 0;
  std::size_t stopAt = count;  // the first task whose outcome stopped the run: none after it starts
  bool stopping = false;       // no task starts at all
  std::optional<ordered_runner_detail::LaneChooser> chooser;
  if (tasks.lanes.size() == count) chooser.emplace(tasks.lanes, workers);
  std::exception_ptr thrown;  // the first exception a task threw; rethrown once every worker is joined
  std::vector<std::optional<Result>> ready(count);
  std::vector<std::size_t> newlyFinished;  // numbers finished since the calling thread last looked
  unsigned workersDone = 0;
  std::size_t nextToDeliver = 0;  // the calling thread's place, read by workers under the lock
  // Waking the calling thread for every task would take a core's share from the workers when tasks
  // are small: it is woken when the task it waits for is done, else at most every few milliseconds
  // so that the progress count still moves.
  constexpr auto kWakeInterval = std::chrono::milliseconds(50);
  auto lastWake = std::chrono::steady_clock::now();

  auto take = [&]() -> std::optional<std::size_t> {
    // Asked unlocked, as it may ask the front end; the lock below still sees a stop made meanwhile.
    const bool may = mayStart();
    std::lock_guard<std::mutex> lock(mutex);
    if (!may) stopping = true;
    if (stopping) return std::nullopt;
    std::optional<std::size_t> taken;
    if (chooser) {
      taken = chooser->Take(nextToDeliver + kSpreadWindow, stopAt);
    } else if (next < stopAt) {
      taken = next++;
    }
    if (taken) ++started;
    return taken;
  };
  auto worker = [&] {
    while (const std::optional<std::size_t> taken = take()) {
      const std::size_t i = *taken;
      std::optional<Result> result;
      try {
        result.emplace(work(i));
      } catch (...) {
        // The task never delivers: delivery stops before it, the run stops, the caller rethrows.
        std::lock_guard<std::mutex> lock(mutex);
        if (!thrown) thrown = std::current_exception();
        stopping = true;
        break;
      }
      std::unique_lock<std::mutex> lock(mutex);
      const bool stop = stopsRun(static_cast<const Result&>(*result));
      if (stop) stopAt = std::min(stopAt, i);
      if (chooser) chooser->Finished(i);
      ready[i] = std::move(result);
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
  std::vector<JoiningThread> threads;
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
    if (allDone && !thrown) {
      // Tasks taken out of order ahead of one that never started (the run stopped meanwhile) are
      // delivered all the same, in number order: their work is done. (After an exception, delivery
      // ends at the task that threw.)
      for (std::size_t i = nextToDeliver; i < count; ++i) {
        if (!ready[i]) continue;
        deliverable.emplace_back(i, std::move(*ready[i]));
        ready[i].reset();
      }
    }
    // Printing happens unlocked, so workers never wait for the terminal.
    lock.unlock();
    try {
      for (std::size_t i : justFinished) finished(++finishedCount, i);
      for (auto& [i, result] : deliverable) deliver(i, std::move(result));
    } catch (...) {
      // The workers are joined on the way out: let them end after the tasks under way.
      lock.lock();
      stopping = true;
      lock.unlock();
      throw;
    }
    lock.lock();
    if (allDone && newlyFinished.empty()) break;
  }
  lock.unlock();
  threads.clear();
  if (thrown) std::rethrow_exception(thrown);
  return started;
}

#endif
