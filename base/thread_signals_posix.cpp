#include "base/thread_signals.h"

#include <csignal>
#include <cstring>
#include <pthread.h>

namespace thread_signals {
namespace {

static_assert(sizeof(sigset_t) <= sizeof(SavedMask::bytes), "SavedMask must hold a sigset_t");

// Every signal that comes from outside the thread. Those a fault raises stay open: held off, a fault
// would end the process without a word from the handler that reports it.
sigset_t FromOutside() {
  sigset_t set;
  sigfillset(&set);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS}) sigdelset(&set, fault);
  return set;
}

}  // namespace

HeldWhileStarting::HeldWhileStarting() {
  const sigset_t held = FromOutside();
  sigset_t before;
  ::pthread_sigmask(SIG_BLOCK, &held, &before);
  std::memcpy(before_.bytes, &before, sizeof before);
}

HeldWhileStarting::~HeldWhileStarting() {
  sigset_t before;
  std::memcpy(&before, before_.bytes, sizeof before);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

TakenWhileRunning::TakenWhileRunning(const SavedMask& mask) {
  sigset_t taken;
  std::memcpy(&taken, mask.bytes, sizeof taken);
  ::pthread_sigmask(SIG_SETMASK, &taken, nullptr);
}

TakenWhileRunning::~TakenWhileRunning() {
  const sigset_t held = FromOutside();
  ::pthread_sigmask(SIG_BLOCK, &held, nullptr);
}

}  // namespace thread_signals
