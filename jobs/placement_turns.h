// The turns in which the books of a run put their texts in place when the run must end exactly as one
// book at a time would (RunOptions::placeInOrder): a book converted ahead of an earlier one waits,
// with its text whole in its temporary file, until every book before it was judged, and places it
// only when none of them failed. So after the first failing book in the run's order no later text
// ever appears, however many books were converted at once.
#ifndef PAGEWISP_JOBS_PLACEMENT_TURNS_H
#define PAGEWISP_JOBS_PLACEMENT_TURNS_H

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

class PlacementTurns {
public:
  explicit PlacementTurns(std::size_t count);
  PlacementTurns(const PlacementTurns&) = delete;
  PlacementTurns& operator=(const PlacementTurns&) = delete;

  // Waits until every book before index was judged; true when none of them failed. The books before
  // index must all be under way or judged (the runner hands numbers out in order), else this waits
  // for ever.
  bool AwaitTurn(std::size_t index);
  // Book index is done with: its text placed, withheld or never made. Once for every book started,
  // whatever became of it, or the books after it wait for ever (see Judgement).
  void Judged(std::size_t index, bool failed);

private:
  // A book waiting for its turn, woken alone when it comes: waking every waiter for each book would
  // cost a round of thread switches per book (under Wine each one a call to its server), in the one
  // step that goes a book at a time.
  struct Waiter {
    std::size_t index;
    std::condition_variable turn;
  };

  std::mutex mutex_;
  std::vector<Waiter*> waiters_;
  std::vector<unsigned char> verdicts_;  // per book: 0 not judged yet, 1 judged, 2 judged failed
  std::size_t judgedBefore_ = 0;         // books 0 to judgedBefore_ - 1 are all judged
  bool failedBefore_ = false;            // one of them failed
};

// Judges its book as failed on the way out unless told otherwise first, so a book whose task threw
// still gives the books after it their turn.
class Judgement {
public:
  Judgement(PlacementTurns* turns, std::size_t index) : turns_(turns), index_(index) {}
  ~Judgement() {
    if (turns_ != nullptr) turns_->Judged(index_, true);
  }
  Judgement(const Judgement&) = delete;
  Judgement& operator=(const Judgement&) = delete;

  void Give(bool failed) {
    if (turns_ != nullptr) turns_->Judged(index_, failed);
    turns_ = nullptr;
  }

private:
  PlacementTurns* turns_;
  std::size_t index_;
};

#endif
