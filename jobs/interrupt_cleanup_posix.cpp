#include "jobs/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <pthread.h>
#include <unistd.h>

#include "base/thread_signals.h"
#ifdef __linux__
#include <sys/syscall.h>
#endif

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

// The process ends mid-run by design, so workers that finished may not be joined yet: the system
// call itself, as a thread sanitizer's _exit would first report them as leaked (and change the status).
[[noreturn]] void EndProcess(int status) {
#ifdef __linux__
  ::syscall(SYS_exit_group, status);
#endif
  ::_exit(status);
}

// Only what a signal handler may do, as it also runs as one (below).
[[noreturn]] void RemoveTemporaryFilesAndExit(int signalNumber) {
  interrupt_detail::RemoveEveryRegisteredFile(Unlink);
  if (signalNumber == SIGPIPE) {
    // Quietly, as a pipeline's members end when their reader has gone: standard error may be that pipe.
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::raise(SIGPIPE);
    ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
    EndProcess(128 + SIGPIPE);
  }
  interrupt_detail::WaitForPrinting();
  // On a terminal the lines start below the progress line and the echoed ^C.
  if (::isatty(STDERR_FILENO)) WriteToStandardError("\n", 1);
  interrupt_detail::WriteInPlaceLines(WriteToStandardError);
  const char* cause = signalNumber == SIGINT ? "SIGINT" : signalNumber == SIGHUP ? "SIGHUP" : "SIGTERM";
  interrupt_detail::WriteProgressLine(cause, WriteToStandardError);
  EndProcess(signalNumber == SIGINT ? kExitInterrupted : signalNumber == SIGHUP ? kExitHungUp : kExitTerminated);
}

// InterruptHolds alive on this thread, and a signal the handler met while one was: it is taken up as
// the last of them ends. Deferring it so costs nothing per hold, where blocking the signals for each
// took two system calls (and small books take several holds each). Only without a waiter (below).
thread_local int t_holds = 0;
thread_local volatile std::sig_atomic_t t_deferred = 0;

// The thread that waits for the signals, once made (it takes a signal sent before it runs as well);
// the handler hands its signal on to it.
pthread_t g_waiter;
std::atomic<bool> g_waiterMade{false};
static_assert(std::atomic<bool>::is_always_lock_free);

extern "C" void OnInterruptSignal(int signalNumber) {
  if (g_waiterMade.load()) {
    // The work is the waiter's, done as ordinary code. Done here, it would wait for the steps under
    // way, and one of them may need a lock this thread was stopped holding (the C library's list of
    // streams, the heap's): the run would hang. This thread goes on, but no step starts from now on,
    // so nothing it does changes what the waiter finds.
    interrupt_detail::StopNewSteps();
    ::pthread_kill(g_waiter, signalNumber);
    return;
  }
  // Run here, the handler would wait for this very thread's step to end.
  if (t_holds > 0) {
    t_deferred = signalNumber;
    return;
  }
  RemoveTemporaryFilesAndExit(signalNumber);
}

sigset_t InterruptSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signalNumber : kSignals) sigaddset(&set, signalNumber);
  return set;
}

// The signals are taken by a thread that waits for them, not by a handler: the work then runs as
// ordinary code, and no signal waits on a busy thread for its turn (a sanitizer's runtime defers a
// handler to the thread's next call it watches, and lost some that way). SIGINT, SIGTERM and SIGHUP
// are held off by every other thread, so they come to it. SIGPIPE stays open elsewhere, as it is sent
// to the thread whose write found the pipe closed; its handler hands it on. The waiter holds off
// every signal from outside, so that it never runs the handler itself.
extern "C" void* WaitForInterrupt(void* set) {
  int signalNumber = 0;
  while (::sigwait(static_cast<const sigset_t*>(set), &signalNumber) != 0) {
  }
  RemoveTemporaryFilesAndExit(signalNumber);
}

std::atomic<bool> g_waiterStarted{false};
sigset_t g_waited;

}  // namespace

void InstallInterruptCleanup(const char* programName, std::size_t totalBooks) {
  interrupt_detail::SetRunForProgressLine(programName, totalBooks);
  struct sigaction action {};
  action.sa_handler = OnInterruptSignal;
  action.sa_mask = InterruptSignals();  // one handler at a time
  sigset_t waited;
  sigemptyset(&waited);
  sigset_t heldEverywhere;  // by every thread: only the waiter takes them
  sigemptyset(&heldEverywhere);
  for (int signalNumber : kSignals) {
    // A signal the process was started ignoring (nohup, a shell's background job) stays ignored.
    struct sigaction before {};
    ::sigaction(signalNumber, nullptr, &before);
    if (before.sa_handler == SIG_IGN) continue;
    // Kept for a thread that does not block the signal, such as one made before this call.
    ::sigaction(signalNumber, &action, nullptr);
    sigaddset(&waited, signalNumber);
    if (signalNumber != SIGPIPE) sigaddset(&heldEverywhere, signalNumber);
  }
  if (g_waiterStarted.exchange(true)) return;
  // Blocked here, before the run makes its threads, which inherit the mask.
  g_waited = waited;
  ::pthread_sigmask(SIG_BLOCK, &heldEverywhere, nullptr);
  bool started = false;
  pthread_t waiter;
  {
    thread_signals::HeldWhileStarting held;  // the waiter keeps them held for good
    started = ::pthread_create(&waiter, nullptr, WaitForInterrupt, &g_waited) == 0;
  }
  if (started) {
    ::pthread_detach(waiter);
    g_waiter = waiter;
    g_waiterMade.store(true);
  } else {
    ::pthread_sigmask(SIG_UNBLOCK, &heldEverywhere, nullptr);  // the handler takes them then
  }
}

// The handler, run on this thread inside a hold, defers its work to the hold's end; on another
// thread it waits until the step is over.
InterruptHold::InterruptHold(bool printing) : printing_(printing) {
  ++t_holds;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  interrupt_detail::EnterStep(printing_);
}

InterruptHold::~InterruptHold() {
  interrupt_detail::LeaveStep(printing_);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (--t_holds == 0 && t_deferred != 0) RemoveTemporaryFilesAndExit(t_deferred);
}
