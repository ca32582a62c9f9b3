// Which task a free worker of RunInOrder takes next when tasks fall into lanes that contend.
#ifndef PAGEWISP_JOBS_LANE_CHOOSER_H
#define PAGEWISP_JOBS_LANE_CHOOSER_H

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

// How far ahead of delivery a task of a free lane may be taken: the outcomes held for in-order
// delivery stay within it (but for the ones a slow task holds up).
inline constexpr std::size_t kSpreadWindow = 8192;

namespace ordered_runner_detail {

// Which task a free worker takes, over lanes; used under the runner's lock. Tasks of a lane that
// stand together make a run, started front to back.
class LaneChooser {
public:
  LaneChooser(const std::vector<std::size_t>& lanes, unsigned workers) : scanLimit_(2 * std::size_t{workers} + 1) {
    std::unordered_map<std::size_t, std::size_t> seen;  // each lane met, numbered from 0
    for (std::size_t i = 0; i < lanes.size(); ++i) {
      if (i > 0 && lanes[i] == lanes[i - 1]) {
        runEnd_.back() = i + 1;
        continue;
      }
      runStart_.push_back(i);
      runEnd_.push_back(i + 1);
      runLane_.push_back(seen.try_emplace(lanes[i], seen.size()).first->second);
    }
    runCursor_ = runStart_;
    busy_.assign(seen.size(), 0);
    laneOfTask_.resize(lanes.size());
    for (std::size_t r = 0; r < runStart_.size(); ++r)
      for (std::size_t i = runStart_[r]; i < runEnd_[r]; ++i) laneOfTask_[i] = runLane_[r];
  }

  // The task to start, below stopAt; tasks of free lanes only below windowEnd. None when every
  // task below stopAt has started.
  std::optional<std::size_t> Take(std::size_t windowEnd, std::size_t stopAt) {
    while (firstRun_ < runStart_.size() && runCursor_[firstRun_] == runEnd_[firstRun_]) ++firstRun_;
    if (firstRun_ == runStart_.size() || runCursor_[firstRun_] >= stopAt) return std::nullopt;
    const std::size_t limit = std::min(windowEnd, stopAt);
    std::size_t chosen = firstRun_;
    // Runs done already are passed over without counting: lanes finish out of order.
    for (std::size_t r = firstRun_, scanned = 0; r < runStart_.size() && scanned < scanLimit_ && runStart_[r] < limit;
         ++r) {
      if (runCursor_[r] == runEnd_[r]) continue;
      ++scanned;
      if (runCursor_[r] < limit && busy_[runLane_[r]] == 0) {
        chosen = r;
        break;
      }
    }
    ++busy_[runLane_[chosen]];
    return runCursor_[chosen]++;
  }

  void Finished(std::size_t task) { --busy_[laneOfTask_[task]]; }

private:
  std::size_t scanLimit_;  // runs with tasks left looked at per choice: at most `workers` of them are busy
  std::vector<std::size_t> runStart_, runEnd_, runCursor_, runLane_;
  std::vector<std::size_t> laneOfTask_;
  std::vector<unsigned> busy_;  // tasks under way, per lane
  std::size_t firstRun_ = 0;    // runs before it have every task started
};

}  // namespace ordered_runner_detail

#endif
