// SIGTERM and SIGHUP to a print run stop the run, not just this process:
// while a StopSignals lives, either is noted (and passed on to the module
// that runs), so that the run can stop its module, say its summary and
// remove its own folder before it ends.
#pragma once

#include <sys/types.h>

namespace qz::run {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
};

// The signal that stopped the run, 0 while none has.
int stopSignalSeen();

// The module that runs now (0: none), which a stop signal is passed on to.
void setRunningChild(pid_t pid);

}  // namespace qz::run
