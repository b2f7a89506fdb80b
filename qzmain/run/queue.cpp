// The chain's side of the run: QZMAIN started again by a module.
#include "platform/module_start.h"
#include "qzmain/run/print_run.h"
#include "qzmain/run/summary.h"

namespace qz {

using namespace run;

int continueQueue(SharedState& state, const std::string& statePath) {
  Json queue = jsonKey(state, kQueueKey, Json::array());
  Json summary = summaryOf(state);

  const std::string running = runningModule(state);
  if (!running.empty()) {
    Json outcome = outcomeOf(state, running);
    summary.push_back(outcome.is_null()
                          ? summaryEntry(running, Outcome::failed, running + ": left no account of its run")
                          : entryFromOutcome(running, outcome));
    forget(state, {kRunningKey, kModuleOutcomeKey});
  }

  while (!queue.empty()) {
    std::string next = queue[0].get<std::string>();
    queue.erase(0);
    state.otherKeys[kQueueKey] = queue.dump();
    state.otherKeys[kRunningKey] = Json(next).dump();
    saveSummary(state, summary);
    state.otherKeys.erase(kModuleOutcomeKey);
    state.instanceCount = 0;
    state.returnModule = "QZMAIN";
    saveSharedState(statePath, state);
    const int number = startProgram(next).errorNumber;  // returns only when the start failed
    summary.push_back(
        summaryEntry(next, Outcome::failed, next + ": could not be started (" + errorText(number) + ")"));
    state.otherKeys.erase(kRunningKey);
  }
  saveSummary(state, summary);
  state.otherKeys[kQueueKey] = Json::array().dump();
  if (state.otherKeys.count(kWatchedKey)) {
    // The QZMAIN that began the run writes the summary.
    state.returnModule.clear();
    saveSharedState(statePath, state);
    return kRunAllNormal;
  }
  return finishRun(state, statePath);
}

}  // namespace qz
