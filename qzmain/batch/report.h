// What a batch says: a progress line on a terminal, and the summary.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qz::batch {

// How one client's run came out.
struct Outcome {
  enum class Kind { printed, failed, stopped, notStarted };
  std::string name;
  Kind kind = Kind::notStarted;
  std::string why;       // for failed and stopped: what happened
  bool logKept = false;  // OUT/NAME.log is this run's
};

// The progress line on a terminal (standard error): done, failed, time left.
void showProgress(std::size_t done, std::size_t failed, std::size_t total,
                  std::chrono::steady_clock::time_point start);

// On standard error: every client that failed or was stopped, with its log;
// for a batch stopped by `stopSignal` (0: not stopped), the signal, the
// clients that printed and those not started; then the batch's line.
// Returns the batch's exit status: kRunAllNormal when every client printed
// normally, else kRunSomeFailed.
int reportBatch(const std::vector<Outcome>& outcomes, const std::string& outFolder, int stopSignal);

}  // namespace qz::batch
