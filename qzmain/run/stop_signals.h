// SIGTERM and SIGHUP to a print run stop the run, not just this process:
// while a StopSignals lives, the first of them is kept and each is passed
// on to the module that runs, so that the run can stop its module, say its
// summary and remove its own folder before it ends. One at a time.
#pragma once

#include <sys/types.h>

#include "platform/signal_scope.h"

namespace qz::run {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  SignalScope scope_;
};

// The signal that stopped the run, 0 while none has (or no StopSignals
// lives).
int stopSignalSeen();

// The module that runs now (0: none), which a stop signal is passed on to.
void setRunningChild(pid_t pid);

}  // namespace qz::run
