// One conversion run on a thread of its own (a BackgroundJob), so that the window stays alive while books are converted.
// The window hears of the run through its messages: failure texts are sent (the run waits until the
// user has read them), progress and the end are posted.
#ifndef PAGEWISP_UI_CONVERSION_RUN_H
#define PAGEWISP_UI_CONVERSION_RUN_H

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "jobs/background_job.h"
#include "jobs/job_progress.h"
#include "jobs/message_sink.h"

// Sent: lParam points to the UTF-8 text (a const std::string) to show; the run waits for the answer.
inline constexpr UINT WM_RUN_MESSAGE = WM_APP + 0x200;
// Posted when a book starts or a listing finds a file, and no earlier notice is still waiting: read
// TakeProgress().
inline constexpr UINT WM_RUN_PROGRESS = WM_APP + 0x201;
// Posted last: wParam holds the job's result (0 or the first failure's code).
inline constexpr UINT WM_RUN_DONE = WM_APP + 0x202;

struct RunProgress {
  std::size_t book = 0;  // from 1; 0 before the first book
  std::size_t total = 0;
  std::size_t found = 0;  // files a folder listing has found so far
};

class ConversionRun {
public:
  using Job = std::function<int(MessageSink& sink, JobProgress& progress)>;

  // Starts job at once. window must outlive the run or be destroyed by this thread.
  ConversionRun(HWND window, Job job);
  // Waits for the job's end; messages sent to this thread meanwhile are answered, so a job that
  // waits for the window to show a failure cannot wait forever.
  ~ConversionRun();
  ConversionRun(const ConversionRun&) = delete;
  ConversionRun& operator=(const ConversionRun&) = delete;

  // The latest book started. Clears the pending notice, so the next book posts a new one.
  RunProgress TakeProgress();
  // From the window's thread: no book starts after the one under way, and a listing ends at its next
  // entry. The run then ends as usual, with WM_RUN_DONE.
  void RequestStop() { m_stopRequested.store(true); }

private:
  class Relay : public MessageSink, public JobProgress {
  public:
    explicit Relay(ConversionRun& run) : m_run(run) {}
    void ShowMessage(const std::string& utf8Text) override;
    void BeforeBook(std::size_t index, std::size_t total) override;
    void Listed(std::size_t filesFound) override;
    bool StopRequested() override { return m_run.m_stopRequested.load(); }

  private:
    ConversionRun& m_run;
  };

  void Run(Job job);
  // One notice at a time: a fast run cannot flood the window's queue.
  void Notify();

  HWND m_window;
  Relay m_relay{*this};
  std::atomic<std::size_t> m_book{0};
  std::atomic<std::size_t> m_total{0};
  std::atomic<std::size_t> m_found{0};
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_noticePending{false};
  BackgroundJob m_job;  // last: started once everything above exists
};

#endif
