// The run the desktop program's jobs make once they know their books: one book at a time, each into
// the text file it wants, numbered where two want one, stopping at the first failure after its message.
#ifndef PAGEWISP_JOBS_DESKTOP_RUN_H
#define PAGEWISP_JOBS_DESKTOP_RUN_H

#include <string>
#include <string_view>
#include <vector>

#include "jobs/book_run.h"
#include "jobs/job_progress.h"
#include "jobs/message_sink.h"

// The message that names a failed book, from its path as the job was given it.
using FailureMessageOf = std::string (*)(std::string_view source);

// The desktop's side of a run: its messages go to a MessageSink, its progress to a JobProgress.
class DesktopRun : private RunObserver {
public:
  // progress may be null. A failure shows failureMessage(source of the book as given) before the run stops.
  DesktopRun(FailureMessageOf failureMessage, MessageSink& sink, JobProgress* progress);

  // Every file below folder (BookRun::ListFiles).
  std::vector<std::string> ListFiles(const std::string& folder) { return run_.ListFiles(folder); }

  // Converts books; returns 0 or the first failure's code. A failed book's text is left only where no
  // file of its name stood (BookTaskSettings::keepFailedTextWhereNew). shownSources[i], when given, is
  // book i's source as the failure message names it (as the user typed it, say).
  int Convert(std::vector<RunBook> books, std::vector<std::string> shownSources = {});

private:
  bool StopRequested() override;
  void Listed(std::size_t filesFound) override;
  void Starting(std::size_t index, std::size_t total) override;
  void Delivered(std::size_t index, const RunBook& book, const BookOutcome& outcome) override;

  FailureMessageOf failureMessage_;
  MessageSink& sink_;
  JobProgress* progress_;
  std::vector<std::string> shownSources_;
  BookRun run_;
};

#endif
