/*
 * Runs work on a thread that flags its end even after a throw.
 */
#include "jobs/background_job.h"

#include <utility>

#include "base/thread_signals.h"

BackgroundJob::BackgroundJob(std::function<void()> work)
    : thread_(StartThread([this, work = std::move(work)] {
        try {
          work();
        } catch (...) {
        }
        finished_.store(true);
      })) {}

BackgroundJob::~BackgroundJob() {
  // The thread writes finished_, so it must end before the members go.
  if (thread_.joinable()) thread_.join();
}
