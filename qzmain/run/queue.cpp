// The chain's side of the run: QZMAIN started again by a module.
#include "platform/module_start.h"
#include "platform/message_text.h"
#include "qzmain/run/module_list.h"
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
    // The queue comes from a state file: only a module of the system is
    // started from it.
    const Json entry = queue[0];
    queue.erase(0);
    const std::optional<std::string> known =
        entry.is_string() ? knownModule(entry.get<std::string>()) : std::nullopt;
    if (!known || *known != entry.get<std::string>()) {
      const std::string named = entry.is_string() ? entry.get<std::string>() : entry.dump();
      summary.push_back(summaryEntry(named, Outcome::failed,
                                     "QZMAIN: the queue names \"" + escapedControls(named) + "\", which is not a module; not started"));
      continue;
    }
    const std::string next = *known;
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
