#include "jobs/interrupt_cleanup.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>


namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void Unlink(const char* path) { ::unlink(path); }

void WriteToStandardError(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(STDERR_FILENO, text, length);
    if (written <= 0) return;
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

extern "C" void RemoveTemporaryFilesAndExit(int signalNumber) {
  interrupt_detail::RemoveEveryRegisteredFile(Unlink);
  if (signalNumber == SIGPIPE) {
    // Quietly, as a pipeline's members end when their reader has gone: standard error may be that pipe.
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::raise(SIGPIPE);
    ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
    ::_exit(128 + SIGPIPE);
  }
  // On a terminal the line starts below the progress line and the echoed ^C.
  if (::isatty(STDERR_FILENO)) WriteToStandardError("\n", 1);
  const char* cause = signalNumber == SIGINT ? "SIGINT" : signalNumber == SIGHUP ? "SIGHUP" : "SIGTERM";
  interrupt_detail::WriteProgressLine(cause, WriteToStandardError);
  ::_exit(signalNumber == SIGINT ? kExitInterrupted : signalNumber == SIGHUP ? kExitHungUp : kExitTerminated);
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kSignals) sigaddset(&set, signalNumber);
  return set;
}

}  // namespace

void InstallInterruptCleanup(const char* programName, std::size_t totalBooks) {
  interrupt_detail::SetRunForProgressLine(programName, totalBooks);
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryFilesAndExit;
  action.sa_mask = InterruptSignals();  // one handler at a time
  for (int signalNumber : kSignals) {
    // A signal the process was started ignoring (nohup, a shell's background job) stays ignored.
    struct sigaction before {};
    ::sigaction(signalNumber, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    ::sigaction(signalNumber, &action, nullptr);
  }
}

static_assert(sizeof(sigset_t) <= 128 && alignof(sigset_t) <= alignof(std::max_align_t),
              "InterruptHold keeps the signal mask in its own bytes");

// Blocked on this thread, the handler cannot run here and wait for this very step; on another
// thread it waits until the step is over.
InterruptHold::InterruptHold() {
  const sigset_t set = InterruptSignals();
  ::pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
  interrupt_detail::EnterStep();
}

InterruptHold::~InterruptHold() {
  interrupt_detail::LeaveStep();
  ::pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr);
}
