// The desktop's run object: one conversion run on a thread of its own (a BackgroundJob), so that the
// window stays alive while books are converted. It is the run's observer itself: the window hears of
// the run through its messages. A failed book's message is sent (the run waits until the user has
// read it), progress and the end are posted.
#ifndef PAGEWISP_UI_CONVERSION_RUN_H
#define PAGEWISP_UI_CONVERSION_RUN_H

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "jobs/background_job.h"
#include "jobs/book_run.h"
#include "jobs/book_selection.h"
#include "jobs/desktop_job.h"

// Sent: lParam points to the UTF-8 text (a const std::string) to show; the run waits for the answer.
inline constexpr UINT WM_RUN_MESSAGE = WM_APP + 0x200;
// Posted when a book starts or a listing finds a file, and no earlier notice is still waiting: read
// TakeProgress().
inline constexpr UINT WM_RUN_PROGRESS = WM_APP + 0x201;
// Posted last: wParam holds the job's result (0 or the first failure's code).
inline constexpr UINT WM_RUN_DONE = WM_APP + 0x202;

struct RunProgress {
  // From 1; 0 before the first book. The first book in order not yet done with: books are converted
  // several at once but done with (placed, or judged) in order, so the count only grows and every book
  // below it is in place.
  std::size_t book = 0;
  std::size_t total = 0;
  std::size_t found = 0;  // files a folder listing has found so far
};

class ConversionRun : public RunObserver {
public:
  // window must outlive the run or be destroyed by this thread.
  explicit ConversionRun(HWND window);
  // Waits for the work's end; messages sent to this thread meanwhile are answered, so work that
  // waits for the window to show a failure cannot wait forever.
  ~ConversionRun() override;
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  // Starts work on the run's thread; what it returns (0 or the first failure's code) is posted with
  // WM_RUN_DONE. Work that throws (out of memory) ends as a failed run. Once per run.
  void Start(std::function<int()> work);

  // On the run's thread: every file below folder (ListFilesBelow), the count in the caption.
  FolderListing ListFiles(const std::string& folder);
  // On the run's thread: converts the job's books, showing a failed book's message before the run
  // stops (DesktopJob::MessageAfter); returns 0 or the first failure's code.
  int RunJob(DesktopJob job);

  // How far the run got. Clears the pending notice, so the next change posts a new one.
  RunProgress TakeProgress();
  // From the window's thread: no book starts after the ones under way, and a listing ends at its next
  // entry. The run then ends as usual, with WM_RUN_DONE.
  void RequestStop() { m_stopRequested.store(true); }

  // What the run tells its observer, on the run's thread.
  bool StopRequested() override { return m_stopRequested.load(); }
  void Listed(std::size_t filesFound) override;
  void Starting(std::size_t index, std::size_t total) override;
  void Finished(std::size_t finishedCount, std::size_t total, const RunBook& book) override;
  void Delivered(std::size_t index, const RunBook& book, const BookOutcome& outcome) override;

private:
  // One notice at a time: a fast run cannot flood the window's queue.
  void Notify();

  HWND m_window;
  DesktopJob m_job;  // the books being converted; the run's thread alone touches it
  std::atomic<std::size_t> m_book{0};
  std::atomic<std::size_t> m_total{0};
  std::atomic<std::size_t> m_found{0};
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_noticePending{false};
  std::unique_ptr<BackgroundJob> m_thread;  // last: ended before everything above
};

#endif
