// Lets a front end follow a job book by book (a caption, a progress line).
#ifndef PAGEWISP_JOBS_JOB_PROGRESS_H
#define PAGEWISP_JOBS_JOB_PROGRESS_H

#include <cstddef>

class JobProgress {
public:
  virtual ~JobProgress() = default;
  // Called on the job's thread before book `index` (from 0) of `total` is converted.
  virtual void BeforeBook(std::size_t index, std::size_t total) = 0;
};

#endif
