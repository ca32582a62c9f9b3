#include "jobs/placement_turns.h"

PlacementTurns::PlacementTurns(std::size_t count) : verdicts_(count, 0) {}

bool PlacementTurns::AwaitTurn(std::size_t index) {
  std::unique_lock<std::mutex> lock(mutex_);
  moved_.wait(lock, [&] { return judgedBefore_ >= index; });
  return !failedBefore_;
}

void PlacementTurns::Judged(std::size_t index, bool failed) {
  bool moved = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    verdicts_[index] = failed ? 2 : 1;
    while (judgedBefore_ < verdicts_.size() && verdicts_[judgedBefore_] != 0) {
      if (verdicts_[judgedBefore_] == 2) failedBefore_ = true;
      ++judgedBefore_;
      moved = true;
    }
  }
  // Only the book whose turn came can go on, but which waiter holds it is not known here.
  if (moved) moved_.notify_all();
}
