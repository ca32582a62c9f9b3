// A piece of work on a thread of its own, so that the desktop program's window stays alive while a
// run goes on.
#ifndef PAGEWISP_JOBS_BACKGROUND_JOB_H
#define PAGEWISP_JOBS_BACKGROUND_JOB_H

#include <atomic>
#include <functional>
#include <thread>

class BackgroundJob {
public:
  // Starts work at once. Nothing work throws leaves its thread.
  explicit BackgroundJob(std::function<void()> work);
  // Waits for work to end.
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // True once work has returned (or thrown).
  bool Finished() const { return finished_.load(); }

private:
  std::atomic<bool> finished_{false};
  std::thread thread_;  // last: started once the flag exists
};

#endif
