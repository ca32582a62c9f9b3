#include "jobs/interrupt_cleanup.h"

#include <csignal>
#include <initializer_list>
#include <pthread.h>
#include <unistd.h>


namespace {

void Unlink(const char* path) { ::unlink(path); }

extern "C" void RemoveTemporaryFilesAndExit(int signalNumber) {
  interrupt_detail::RemoveEveryRegisteredFile(Unlink);
  ::_exit(signalNumber == SIGINT ? kExitInterrupted : kExitTerminated);
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void InstallInterruptCleanup() {
  struct sigaction action {};
  action.sa_handler = RemoveTemporaryFilesAndExit;
  action.sa_mask = InterruptSignals();  // one handler at a time
  for (int signalNumber : {SIGINT, SIGTERM}) ::sigaction(signalNumber, &action, nullptr);
}

static_assert(sizeof(sigset_t) <= 128, "InterruptHold keeps the signal mask in its own bytes");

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
