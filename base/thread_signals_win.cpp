#include "base/thread_signals.h"

// Windows sends no signal to a thread: a console's events come on a thread the system makes.
namespace thread_signals {

HeldWhileStarting::HeldWhileStarting() = default;
HeldWhileStarting::~HeldWhileStarting() = default;
TakenWhileRunning::TakenWhileRunning(const SavedMask&) {}
TakenWhileRunning::~TakenWhileRunning() = default;

}  // namespace thread_signals
