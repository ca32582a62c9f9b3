/*
 * Runs books under the desktop's settings while observing its own BookRun: progress calls pass on
 * to the JobProgress when there is one, and a failed outcome becomes a message in the sink.
 * Convert stores the shown sources before the run, because Delivered looks them up by book index.
 */
#include "jobs/desktop_run.h"

#include <utility>

namespace {

RunOptions DesktopOptions() {
  RunOptions options;
  options.stop = StopPolicy::AtFirstFailure;
  options.book.keepFailedTextWhereNew = true;
  return options;
}

}  // namespace

DesktopRun::DesktopRun(FailureMessageOf failureMessage, MessageSink& sink, JobProgress* progress)
    : failureMessage_(failureMessage), sink_(sink), progress_(progress), run_(DesktopOptions(), *this) {}

int DesktopRun::Convert(std::vector<RunBook> books, std::vector<std::string> shownSources) {
  // A list of another length, such as the empty default, is replaced whole, which keeps
  // shownSources_[index] in range for every book.
  if (shownSources.size() != books.size()) {
    shownSources.clear();
    shownSources.reserve(books.size());
    for (const RunBook& book : books) shownSources.push_back(book.source);
  }
  shownSources_ = std::move(shownSources);
  return run_.Run(books).firstFailure;
}

bool DesktopRun::StopRequested() { return progress_ != nullptr && progress_->StopRequested(); }

void DesktopRun::Listed(std::size_t filesFound) {
  if (progress_ != nullptr) progress_->Listed(filesFound);
}

void DesktopRun::Starting(std::size_t index, std::size_t total) {
  if (progress_ != nullptr) progress_->BeforeBook(index, total);
}

// One book at a time: the failing book's message is shown before the run leaves, as the user would
// see it happen.
void DesktopRun::Delivered(std::size_t index, const RunBook&, const BookOutcome& outcome) {
  if (outcome.IsFailure()) sink_.ShowMessage(failureMessage_(shownSources_[index]));
}
