#include "ui/conversion_run.h"

#include "engine/converter.h"

ConversionRun::ConversionRun(HWND window, Job job)
    : m_window(window), m_job([this, job = std::move(job)]() mutable { Run(std::move(job)); }) {}

ConversionRun::~ConversionRun() {
  // The job may be waiting inside SendMessage for this very thread; answer such messages until it ends.
  while (!m_job.Finished()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

RunProgress ConversionRun::TakeProgress() {
  m_noticePending.store(false);
  return RunProgress{m_book.load(), m_total.load(), m_found.load()};
}

void ConversionRun::Run(Job job) {
  int result = CONVERT_ERR_MEMORY;
  // A job that throws (out of memory) ends as a failed run.
  try {
    result = job(m_relay, m_relay);
  } catch (...) {
  }
  PostMessageW(m_window, WM_RUN_DONE, static_cast<WPARAM>(result), 0);
}

void ConversionRun::Relay::ShowMessage(const std::string& utf8Text) {
  SendMessageW(m_run.m_window, WM_RUN_MESSAGE, 0, reinterpret_cast<LPARAM>(&utf8Text));
}

void ConversionRun::Relay::BeforeBook(std::size_t index, std::size_t total) {
  m_run.m_total.store(total);
  m_run.m_book.store(index + 1);
  m_run.Notify();
}

void ConversionRun::Relay::Listed(std::size_t filesFound) {
  m_run.m_found.store(filesFound);
  m_run.Notify();
}

void ConversionRun::Notify() {
  if (!m_noticePending.exchange(true)) PostMessageW(m_window, WM_RUN_PROGRESS, 0, 0);
}
