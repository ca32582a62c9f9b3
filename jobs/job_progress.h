// Lets the desktop program follow a job (a caption) and ask it to stop.
#ifndef PAGEWISP_JOBS_JOB_PROGRESS_H
#define PAGEWISP_JOBS_JOB_PROGRESS_H

#include <cstddef>

class JobProgress {
public:
  virtual ~JobProgress() = default;
  // Called on the job's thread before book `index` (from 0) of `total` is converted.
  virtual void BeforeBook(std::size_t index, std::size_t total) = 0;
  // Called on the job's thread while a folder is listed: filesFound files so far.
  virtual void Listed(std::size_t filesFound) { (void)filesFound; }
  // Asked on the job's thread before each book and at each entry of a listing: true ends the job
  // there (no book starts after it).
  virtual bool StopRequested() { return false; }
};

#endif
