/*
 * Wraps the callable so that finished_ is set after a return or a throw alike; destruction joins.
 */
#include "jobs/background_job.h"

#include <utility>

BackgroundJob::BackgroundJob(std::function<void()> work)
    : thread_([this, work = std::move(work)] {
        try {
          work();
        } catch (...) {
        }
        finished_.store(true);
      }) {}

BackgroundJob::~BackgroundJob() {
  if (thread_.joinable()) thread_.join();
}
