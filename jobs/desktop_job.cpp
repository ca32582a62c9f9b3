#include "jobs/desktop_job.h"

const std::string* DesktopJob::MessageAfter(std::size_t index, const BookOutcome& outcome) const {
  return outcome.IsFailure() ? &failureMessages[index] : nullptr;
}

RunOptions DesktopRunOptions() {
  RunOptions options;
  options.stop = StopPolicy::AtFirstFailure;
  options.book.keepFailedTextWhereNew = true;
  return options;
}
