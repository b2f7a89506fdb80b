#include "qzmain/run/watch.h"

#include <signal.h>

#include <cstdio>

#include "platform/files.h"
#include "platform/process.h"
#include "clientfiles/exit_status.h"
#include "qzmain/run/stop_signals.h"
#include "qzmain/run/summary.h"

namespace qz::run {
namespace {

// The chain could not go on: the client's files are written and some
// modules may have printed, so this is a failed run, not an unusable
// request.
int stopRun(const std::string& statePath, const std::string& why, PrintedFile& printed) {
  printed.sync();
  SharedState state = loadSharedState(statePath);
  finishRun(state, statePath);
  std::fprintf(stderr, "QZMAIN: the run stopped: %s\n", why.c_str());
  return kRunSomeFailed;
}

// The summary line of the module that broke the chain.
std::string brokenChainLine(const std::string& running, const ProcessEnd& end, const Json& outcome) {
  std::string line = running + ": ";
  if (end.signalNumber != 0)
    line += "died (" + signalName(end.signalNumber) + ")";
  else
    line += "ended with exit status " + std::to_string(end.exitStatus) + " without starting QZMAIN again";
  if (!outcome.is_null()) line += "; " + entryFromOutcome(running, outcome)["line"].get<std::string>();
  return line;
}

}  // namespace

int watchQueue(const std::string& statePath, PrintedFile& printed) {
  auto finish = [&](SharedState& state) {
    printed.sync();
    return finishRun(state, statePath);
  };
  const InterruptsForChildren interrupts;
  const std::string qzmain = programFolder() + "/QZMAIN";
  for (;;) {
    const ProcessStart chain = startProcess(
        {.program = qzmain, .argv = {"QZMAIN"}, .environment = {{"QZSTATE", statePath}}});
    if (chain.errorNumber != 0) return stopRun(statePath, chain.detail, printed);
    setRunningChild(chain.pid);
    const ProcessEnd end = waitProcess(chain.pid);
    setRunningChild(0);
    printed.moduleEnded();
    if (end.errorNumber != 0) return stopRun(statePath, end.detail, printed);
    SharedState state = loadSharedState(statePath);
    const std::string running = runningModule(state);
    bool interrupted = false;
    if (!running.empty()) {
      // The chain broke while this module ran: it died, or ended without
      // starting QZMAIN again.
      Json outcome = outcomeOf(state, running);
      if (end.signalNumber == 0 && end.exitStatus == kReaderGoneStatus && outcome.value("readerGone", false)) {
        endRun(state, statePath);
        return kReaderGoneStatus;
      }
      interrupted = end.signalNumber == SIGINT;
      Json summary = summaryOf(state);
      summary.push_back(summaryEntry(running, Outcome::failed, brokenChainLine(running, end, outcome)));
      saveSummary(state, summary);
      forget(state, {kRunningKey, kModuleOutcomeKey});
      saveSharedState(statePath, state);
    } else if (!end.succeeded()) {
      // The chain's own QZMAIN could not go on (its message is out).
      finish(state);
      return kRunSomeFailed;
    }
    // Ctrl-C, SIGTERM or SIGHUP ends the whole run, with its summary.
    if (interrupted || stopSignalSeen() != 0 || jsonKey(state, kQueueKey, Json::array()).empty()) return finish(state);
  }
}

}  // namespace qz::run
