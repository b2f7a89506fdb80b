/*
 * The handler only stores the signal's number and sends it on to the child whose pid was set last;
 * the destructor puts the saved actions back.
 */
#include "qzmain/run/stop_signals.h"

#include <signal.h>

namespace qz::run {
namespace {

volatile sig_atomic_t runningChild = 0;
volatile sig_atomic_t stopSignal = 0;
struct sigaction savedTerm {}, savedHangUp {};

void passOnAndStop(int signalNumber) {
  stopSignal = signalNumber;
  if (runningChild > 0) ::kill(static_cast<pid_t>(runningChild), signalNumber);
}

}  // namespace

StopSignals::StopSignals() {
  stopSignal = 0;
  // No flags are set, so a blocking system call can return with EINTR after the handler.
  struct sigaction action {};
  action.sa_handler = passOnAndStop;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGTERM, &action, &savedTerm);
  ::sigaction(SIGHUP, &action, &savedHangUp);
}

StopSignals::~StopSignals() {
  ::sigaction(SIGTERM, &savedTerm, nullptr);
  ::sigaction(SIGHUP, &savedHangUp, nullptr);
}

int stopSignalSeen() { return stopSignal; }

void setRunningChild(pid_t pid) { runningChild = pid; }

}  // namespace qz::run
