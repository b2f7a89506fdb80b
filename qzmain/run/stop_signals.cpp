/*
 * Passes stop signals on through an atomic pid, which the run sets once a child has started and
 * clears after waiting for it.
 */
#include "qzmain/run/stop_signals.h"

#include <signal.h>

#include <atomic>

namespace qz::run {
namespace {

static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handler reads it");

std::atomic<pid_t> runningChild{0};
const SignalScope* stopScope = nullptr;

void passOn(int signalNumber, bool) {
  // kill with pid 0 would signal this process's whole group.
  if (const pid_t child = runningChild.load(); child > 0) ::kill(child, signalNumber);
}

}  // namespace

StopSignals::StopSignals() : scope_({SIGTERM, SIGHUP}, passOn, SignalScope::Interrupted::fails) {
  stopScope = &scope_;
}

StopSignals::~StopSignals() { stopScope = nullptr; }

int stopSignalSeen() { return stopScope ? stopScope->first() : 0; }

void setRunningChild(pid_t pid) { runningChild.store(pid); }

}  // namespace qz::run
