#include "ui/conversion_run.h"

#include <algorithm>
#include <utility>

#include "engine/converter.h"
#include "jobs/book_selection.h"

ConversionRun::ConversionRun(HWND window) : m_window(window) {}

ConversionRun::~ConversionRun() {
  // The work may be waiting inside SendMessage for this very thread; answer such messages until it ends.
  while (m_thread && !m_thread->Finished()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  m_thread.reset();
}

void ConversionRun::Start(std::function<int()> work) {
  m_thread = std::make_unique<BackgroundJob>([this, work = std::move(work)] {
    int result = CONVERT_ERR_MEMORY;
    try {
      result = work();
    } catch (...) {
    }
    PostMessageW(m_window, WM_RUN_DONE, static_cast<WPARAM>(result), 0);
  });
}

FolderListing ConversionRun::ListFiles(const std::string& folder) { return ListFilesBelow(folder, *this); }

int ConversionRun::RunJob(DesktopJob job) {
  m_job = std::move(job);
  BookRun run(DesktopRunOptions(), *this);
  return run.Run(m_job.books).firstFailure;
}

RunProgress ConversionRun::TakeProgress() {
  m_noticePending.store(false);
  return RunProgress{m_book.load(), m_total.load(), m_found.load()};
}

void ConversionRun::Listed(std::size_t filesFound) {
  m_found.store(filesFound);
  Notify();
}

void ConversionRun::Starting(std::size_t, std::size_t total) {
  m_total.store(total);
  // The first book under way shows 1; later ones move the count only once the books before are done.
  std::size_t none = 0;
  if (m_book.compare_exchange_strong(none, 1)) Notify();
}

void ConversionRun::Finished(std::size_t finishedCount, std::size_t total, const RunBook&) {
  m_book.store(std::min(finishedCount + 1, total));
  Notify();
}

// The books are delivered in order and the run stops at the first failure, so its message is the
// only one and comes after every book before it was placed, as one book at a time would show it.
void ConversionRun::Delivered(std::size_t index, const RunBook&, const BookOutcome& outcome) {
  if (const std::string* message = m_job.MessageAfter(index, outcome))
    SendMessageW(m_window, WM_RUN_MESSAGE, 0, reinterpret_cast<LPARAM>(message));
}

void ConversionRun::Notify() {
  if (!m_noticePending.exchange(true)) PostMessageW(m_window, WM_RUN_PROGRESS, 0, 0);
}
