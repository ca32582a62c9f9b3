// What a desktop run converts, as its two jobs make it (file_list_job.h, directory_job.h): the books,
// and the message that names each one should it fail. The desktop's run object converts it with
// DesktopRunOptions and shows MessageAfter each book it is told of.
#ifndef PAGEWISP_JOBS_DESKTOP_JOB_H
#define PAGEWISP_JOBS_DESKTOP_JOB_H

#include <cstddef>
#include <string>
#include <vector>

#include "jobs/book_run.h"

struct DesktopJob {
  std::vector<RunBook> books;
  std::vector<std::string> failureMessages;  // [i] names book i as the user knows it (UTF-8)

  // The message the user reads once book index was delivered: its failure message when it failed
  // (the run then stops, DesktopRunOptions), else none.
  const std::string* MessageAfter(std::size_t index, const BookOutcome& outcome) const;
};

// The machine's cores, as the command line's default -j.
unsigned DesktopWorkers();

// workers books at once, with the outcome of one book at a time stopping at the first failure
// (RunOptions::placeInOrder): the texts before the first failing book in place, none after it; the
// failed book's text is left only where no file of its name stood (keepFailedTextWhereNew).
RunOptions DesktopRunOptions(unsigned workers = DesktopWorkers());

#endif
