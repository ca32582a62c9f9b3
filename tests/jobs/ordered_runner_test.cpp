// The parallel runner: results in the tasks' order, never more tasks at once than workers, and a stop
// that lets started tasks finish and starts no new one.
#include "jobs/ordered_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// A one-time gate. (The C++20 latch of the mingw build's library can miss a wake-up.)
class Gate {
public:
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }

private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Task i sleeps a little, the later ones less, so they finish out of order.
void Pause(std::size_t i, std::size_t count) { std::this_thread::sleep_for(std::chrono::microseconds(50 * (count - i) % 700)); }

TEST(OrderedRunner, DeliversInOrderWithNoMoreTasksAtOnceThanWorkers) {
  for (unsigned workers : {1u, 2u, 3u, 8u}) {
    SCOPED_TRACE(workers);
    const std::size_t count = 60;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::vector<std::size_t> delivered;
    std::vector<std::size_t> finishedCounts;
    OrderedTasks<std::size_t> tasks;
    tasks.work = [&](std::size_t i) {
      const int now = ++running;
      int seen = mostAtOnce.load();
      while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
      }
      Pause(i, count);
      --running;
      return i * 10;
    };
    tasks.finished = [&](std::size_t finished, std::size_t) { finishedCounts.push_back(finished); };
    tasks.deliver = [&](std::size_t i, std::size_t&& result) {
      EXPECT_EQ(result, i * 10);
      delivered.push_back(i);
    };
    const std::size_t started = RunInOrder(count, workers, tasks);
    EXPECT_EQ(started, count);
    ASSERT_EQ(delivered.size(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(delivered[i], i);
    EXPECT_LE(mostAtOnce.load(), static_cast<int>(workers));
    // The progress count goes 1, 2, 3, ... whatever order the tasks finish in.
    for (std::size_t i = 0; i < finishedCounts.size(); ++i) EXPECT_EQ(finishedCounts[i], i + 1);
  }
}

TEST(OrderedRunner, StopStartsNoNewTaskAndDeliversEveryStartedOne) {
  for (unsigned workers : {1u, 2u, 4u}) {
    SCOPED_TRACE(workers);
    const std::size_t count = 200;
    const std::size_t failing = 7;
    // One clock for every event, to tell which tasks started after the failure was known.
    std::atomic<std::size_t> clock{0};
    std::vector<std::atomic<std::size_t>> startedAt(count);
    std::atomic<std::size_t> failureKnownAt{0};
    std::vector<std::size_t> delivered;
    OrderedTasks<bool> tasks;
    tasks.work = [&](std::size_t i) {
      startedAt[i] = ++clock;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      return i == failing;
    };
    // The failure is known once the runner has judged it, not when the task returns.
    tasks.stopsRun = [&](const bool& failed) {
      if (failed) failureKnownAt = ++clock;
      return failed;
    };
    tasks.deliver = [&](std::size_t i, bool&&) { delivered.push_back(i); };
    const std::size_t started = RunInOrder(count, workers, tasks);
    EXPECT_GT(started, failing);
    ASSERT_EQ(delivered.size(), started);
    std::size_t startedLate = 0;
    for (std::size_t i = 0; i < count; ++i) {
      EXPECT_EQ(startedAt[i].load() != 0, i < started) << i;
      startedLate += startedAt[i].load() > failureKnownAt.load() ? 1 : 0;
    }
    // Each other worker may have taken one task just as the failure came; none takes another.
    EXPECT_LE(startedLate, workers - 1);
  }
}

// The stop check and taking a number were two steps: a worker that had passed the check took the
// next number after another's task had failed. Here a worker asks to start while task 0 is failing.
TEST(OrderedRunner, NoTaskStartsOnceAFailureIsKnownEvenWhenTheStartRacesIt) {
  std::atomic<bool> taskOneDone{false};
  std::atomic<bool> raced{false};
  Gate asking;        // the worker that did task 1 is about to take a number
  Gate failureKnown;  // task 0's failure has been judged
  std::vector<std::atomic<bool>> ran(3);
  std::vector<std::size_t> delivered;
  OrderedTasks<bool> tasks;
  tasks.work = [&](std::size_t i) {
    ran[i] = true;
    if (i == 0) asking.Wait();
    if (i == 1) taskOneDone = true;
    return i == 0;
  };
  tasks.stopsRun = [&](const bool& failed) {
    if (failed) failureKnown.Open();
    return failed;
  };
  tasks.deliver = [&](std::size_t i, bool&&) { delivered.push_back(i); };
  tasks.mayStart = [&] {
    // Only the start after task 1, once: it waits until task 0's failure is known.
    if (taskOneDone && !raced.exchange(true)) {
      asking.Open();
      failureKnown.Wait();
    }
    return true;
  };
  const std::size_t started = RunInOrder(3, 2, tasks);
  EXPECT_EQ(started, 2u);
  EXPECT_FALSE(ran[2].load()) << "task 2 started after task 0 had failed";
  EXPECT_EQ(delivered, (std::vector<std::size_t>{0, 1}));
}

// A task that throws ended the process through std::terminate. Now the run stops as at a failure,
// the tasks before it are delivered, and the caller gets the exception once every worker is joined.
TEST(OrderedRunner, ATaskThatThrowsStopsTheRunAndTheCallerGetsItAfterTheWorkersEnd) {
  for (unsigned workers : {1u, 2u, 4u}) {
    SCOPED_TRACE(workers);
    const std::size_t count = 100;
    const std::size_t throwing = 5;
    std::atomic<int> running{0};
    std::atomic<std::size_t> ran{0};
    std::vector<std::size_t> delivered;
    OrderedTasks<std::size_t> tasks;
    tasks.work = [&](std::size_t i) {
      ++running;
      ++ran;
      if (i == throwing) {
        --running;
        throw std::runtime_error("task 5");
      }
      // Tasks after the throwing one last long enough that the whole run cannot fit into the time an
      // exception takes to be caught (milliseconds under Wine): only a stop can keep `ran` short.
      std::this_thread::sleep_for(i > throwing ? std::chrono::microseconds(10000) : std::chrono::microseconds(100));
      --running;
      return i;
    };
    tasks.deliver = [&](std::size_t i, std::size_t&&) { delivered.push_back(i); };
    try {
      RunInOrder(count, workers, tasks);
      ADD_FAILURE() << "the exception did not reach the caller";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "task 5");
    }
    EXPECT_EQ(running.load(), 0) << "a worker was still running when the caller got the exception";
    EXPECT_LT(ran.load(), count) << "the run went on after the exception";
    // Delivery stops before the task that threw.
    ASSERT_EQ(delivered.size(), throwing);
    for (std::size_t i = 0; i < throwing; ++i) EXPECT_EQ(delivered[i], i);
  }
}

// Tasks in lanes of 10 (books of one folder): all workers took the next numbers, so they worked in
// one folder at a time. Spread over lanes, a task never starts beside another of its lane while
// plenty of lanes have tasks left, and delivery keeps the numbers' order.
TEST(OrderedRunner, LanesKeepWorkersInDifferentLanesAndDeliveryInOrder) {
  for (unsigned workers : {2u, 4u, 8u}) {
    SCOPED_TRACE(workers);
    const std::size_t count = 600, perLane = 10, lanes = count / perLane;
    std::mutex mutex;
    std::vector<int> underWay(lanes, 0);
    std::vector<std::size_t> leftInLane(lanes, perLane);
    std::size_t shared = 0, mostLanesAtOnce = 0;
    std::vector<std::size_t> delivered;
    OrderedTasks<std::size_t> tasks;
    for (std::size_t i = 0; i < count; ++i) tasks.lanes.push_back(1000 + i / perLane);
    std::atomic<bool> secondStarted{false};
    tasks.work = [&](std::size_t i) {
      const std::size_t lane = i / perLane;
      {
        std::lock_guard<std::mutex> lock(mutex);
        // Seen from here, up to `workers` lanes may look as if they had tasks left that were taken
        // already; beyond that the runner has a free lane within reach.
        const auto lanesLeft = std::count_if(leftInLane.begin(), leftInLane.end(), [](std::size_t n) { return n > 0; });
        if (underWay[lane] > 0 && lanesLeft >= static_cast<std::ptrdiff_t>(3 * workers + 1)) ++shared;
        --leftInLane[lane];
        ++underWay[lane];
        const auto busy = std::count_if(underWay.begin(), underWay.end(), [](int n) { return n > 0; });
        mostLanesAtOnce = std::max(mostLanesAtOnce, static_cast<std::size_t>(busy));
      }
      // The first task lasts until a second one is under way (threads may be slow to start): where the
      // runner puts that one is the first choice it makes between lanes.
      if (i != 0) secondStarted = true;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (i == 0 && !secondStarted && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
      std::this_thread::sleep_for(std::chrono::microseconds(100 + 37 * (i % 5)));
      std::lock_guard<std::mutex> lock(mutex);
      --underWay[lane];
      return i;
    };
    tasks.deliver = [&](std::size_t i, std::size_t&& result) {
      EXPECT_EQ(result, i);
      delivered.push_back(i);
    };
    EXPECT_EQ(RunInOrder(count, workers, tasks), count);
    ASSERT_EQ(delivered.size(), count);
    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(delivered[i], i);
    EXPECT_EQ(shared, 0u) << "a task started beside another of its lane while free lanes waited";
    EXPECT_GE(mostLanesAtOnce, 2u);
  }
}

// Spread over lanes, tasks start out of order: once task f's failure is known no task after f may
// start, every task before f must still start, and every started one is delivered, in order.
TEST(OrderedRunner, LanesStopAtAFailureExactlyAsInOrder) {
  for (unsigned workers : {2u, 4u, 8u}) {
    SCOPED_TRACE(workers);
    const std::size_t count = 600, perLane = 30;
    // Early in the first lane, so that other lanes have run ahead of it when it fails.
    const std::size_t failing = 12;
    std::atomic<std::size_t> clock{0};
    std::vector<std::atomic<std::size_t>> startedAt(count);
    std::atomic<std::size_t> failureKnownAt{0};
    std::vector<std::size_t> delivered;
    OrderedTasks<bool> tasks;
    for (std::size_t i = 0; i < count; ++i) tasks.lanes.push_back(i / perLane);
    std::atomic<int> otherLanesDone{0};
    tasks.work = [&](std::size_t i) {
      startedAt[i] = ++clock;
      if (i == failing) {
        // Fails once a few tasks of other lanes are done, however slow a worker is to start or a sleep
        // is to end (Wine's sleeps are coarse).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (otherLanesDone < 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (i >= perLane) ++otherLanesDone;
      return false;
    };
    tasks.stopsRun = [&](const bool& failed) {
      if (failed) failureKnownAt = ++clock;
      return failed;
    };
    tasks.deliver = [&](std::size_t i, bool&&) { delivered.push_back(i); };
    const std::size_t started = RunInOrder(count, workers, tasks);

    std::vector<std::size_t> startedTasks;
    std::size_t startedLate = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (startedAt[i].load() == 0) continue;
      startedTasks.push_back(i);
      if (i > failing && startedAt[i].load() > failureKnownAt.load()) ++startedLate;
    }
    // Each other worker may have taken one task just as the failure came; none takes another.
    EXPECT_LE(startedLate, workers - 1);
    for (std::size_t i = 0; i <= failing; ++i) EXPECT_NE(startedAt[i].load(), 0u) << i << " before the failure never ran";
    EXPECT_EQ(started, startedTasks.size());
    EXPECT_EQ(delivered, startedTasks);
    // The point of lanes: other lanes ran ahead while the failing task took its time.
    EXPECT_GE(startedTasks.back(), perLane);
    EXPECT_LT(started, count);
  }
}

TEST(OrderedRunner, NothingToDoStartsNothing) {
  std::size_t calls = 0;
  OrderedTasks<int> tasks;
  tasks.work = [&](std::size_t) { return ++calls, 0; };
  tasks.finished = [&](std::size_t, std::size_t) { ++calls; };
  tasks.deliver = [&](std::size_t, int&&) { ++calls; };
  const std::size_t started = RunInOrder(0, 4, tasks);
  EXPECT_EQ(started, 0u);
  EXPECT_EQ(calls, 0u);
}

}  // namespace
