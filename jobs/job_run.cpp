/*
 * Pairs each source with its distinct target, hands the pairs to RunBatch and returns the first
 * failure's code. While the batch runs, a reporter on the stack passes its callbacks on: the start
 * of a book to progress, a failed result to the sink.
 */
#include "jobs/job_run.h"

#include <cstddef>
#include <utility>

#include "engine/converter.h"
#include "jobs/batch.h"
#include "jobs/distinct_targets.h"

namespace {

// Shows the failing book's message before the loop leaves, as the user would see it happen.
class JobReporter : public BatchObserver {
public:
  JobReporter(FailureMessageOf failureMessage, MessageSink& sink, JobProgress* progress)
      : failureMessage_(failureMessage), sink_(sink), progress_(progress) {}
  bool BeforeItem(std::size_t index, std::size_t total, const BatchItem&) override {
    if (progress_ != nullptr) progress_->BeforeBook(index, total);
    return true;
  }
  void AfterItem(std::size_t, std::size_t, const BatchItem& item, ConvertResult result) override {
    if (result != CONVERT_OK) sink_.ShowMessage(failureMessage_(item.source));
  }

private:
  FailureMessageOf failureMessage_;
  MessageSink& sink_;
  JobProgress* progress_;
};

}  // namespace

int ConvertBooks(std::vector<std::string> sources, const std::vector<std::string>& wanted,
                 FailureMessageOf failureMessage, MessageSink& sink, JobProgress* progress) {
  std::vector<std::string> targets = MakeTargetsDistinct(wanted);
  std::vector<BatchItem> items;
  items.reserve(sources.size());
  // Both vectors are indexed together without a check, so wanted needs an entry for each source.
  // The strings are moved, so sources is used up here and the failure message takes its path from
  // the item.
  for (std::size_t i = 0; i < sources.size(); ++i)
    items.push_back(BatchItem{std::move(sources[i]), std::move(targets[i])});
  JobReporter reporter(failureMessage, sink, progress);
  return RunBatch(items, BatchPolicy::StopAtFirstFailure, BookConverter{}, &reporter).firstFailure;
}
