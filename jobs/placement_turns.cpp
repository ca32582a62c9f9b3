/*
 * Keeps a verdict per book and a count of the unbroken stretch of judged books from the first;
 * Judged advances it, and AwaitTurn blocks until it reaches index.
 */
#include "jobs/placement_turns.h"

#include <algorithm>

PlacementTurns::PlacementTurns(std::size_t count) : verdicts_(count, 0) {}

bool PlacementTurns::AwaitTurn(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (judgedBefore_ < index) {
    Waiter waiter{index, {}};
    waiters_.push_back(&waiter);
    waiter.turn.wait(lock, [&] { return judgedBefore_ >= index; });
    // wait returns with the mutex held, so Judged never meets a pointer to a waiter already gone.
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
  }
  return !failedBefore_;
}

void PlacementTurns::Judged(std::size_t index, bool failed) {
  std::lock_guard<std::mutex> lock(mutex_);
  verdicts_[index] = failed ? 2 : 1;
  const std::size_t before = judgedBefore_;
  // With verdicts 1, 0, 2, judging book 1 moves the count from 1 to 3, taking in book 2's earlier
  // failure.
  while (judgedBefore_ < verdicts_.size() && verdicts_[judgedBefore_] != 0) {
    if (verdicts_[judgedBefore_] == 2) failedBefore_ = true;
    ++judgedBefore_;
  }
  if (judgedBefore_ == before) return;
  // The book whose turn came, and no other; woken under the lock, as its waiter lives on its stack.
  for (Waiter* waiter : waiters_) {
    if (waiter->index <= judgedBefore_) waiter->turn.notify_one();
  }
}
