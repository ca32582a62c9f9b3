#include "jobs/desktop_job.h"

#include <algorithm>
#include <thread>

#include "jobs/interrupt_cleanup.h"

const std::string* DesktopJob::MessageAfter(std::size_t index, const BookOutcome& outcome) const {
  return outcome.IsFailure() ? &failureMessages[index] : nullptr;
}

unsigned DesktopWorkers() {
  // As many as the command line's default -j; a machine that cannot tell converts one at a time.
  return std::clamp(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(kTemporarySlots));
}

RunOptions DesktopRunOptions(unsigned workers) {
  RunOptions options;
  options.stop = StopPolicy::AtFirstFailure;
  options.workers = workers;
  options.placeInOrder = true;
  options.book.keepFailedTextWhereNew = true;
  return options;
}
