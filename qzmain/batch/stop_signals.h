// Stopping a batch: Ctrl-C (SIGINT), SIGTERM or SIGHUP.
//
// While a StopSignals lives, the first of those signals marks the batch as
// stopped and sends SIGTERM to the process group of every client running
// (each client leads a group of its own, so its modules are reached too);
// those still there after kStopGraceSeconds get SIGKILL, as they do at once
// on a second signal. The batch itself goes on, to wait for its clients,
// clear up and say what finished. Not for more than one thread; one at a
// time.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <memory>

#include "platform/signal_scope.h"

namespace qz::batch {

inline constexpr unsigned kStopGraceSeconds = 5;

class StopSignals {
 public:
  // Room for `jobs` client groups at once.
  explicit StopSignals(std::size_t jobs);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that stopped the batch, 0 while none has.
  int signalNumber() const;
  // Records a started client's group (its leader's pid); one started while
  // the batch was being stopped is sent SIGTERM at once.
  void add(pid_t group);
  // Forgets a group that has ended.
  void remove(pid_t group);
  // Sends SIGTERM to a group left over after its leader ended, and SIGKILL
  // after the grace time; returns once it is gone (or, at worst, a second
  // after the SIGKILL).
  static void endGroup(pid_t group);

 private:
  std::unique_ptr<std::atomic<pid_t>[]> places_;  // the groups running, 0 for a free place
  SignalScope stop_, graceOver_;
};

}  // namespace qz::batch
