#include "qzmain/run/run_state.h"

namespace qz::run {

Json jsonKey(const SharedState& state, const char* name, Json fallback) {
  auto it = state.otherKeys.find(name);
  Json value = Json::parse(it == state.otherKeys.end() ? std::string() : it->second, nullptr, false);
  return value.is_discarded() || value.type() != fallback.type() ? fallback : value;
}

std::string runningModule(const SharedState& state) {
  return jsonKey(state, kRunningKey, Json("")).get<std::string>();
}

Json outcomeOf(const SharedState& state, const std::string& module) {
  Json outcome = jsonKey(state, kModuleOutcomeKey, Json::object());
  return outcome.value("module", std::string()) == module ? outcome : Json();
}

void forget(SharedState& state, std::initializer_list<const char*> keys) {
  for (const char* name : keys) state.otherKeys.erase(name);
}

void endRun(SharedState& state, const std::string& statePath) {
  forget(state, {kQueueKey, kSummaryKey, kRunningKey, kWatchedKey, kAppendOutputKey});
  state.returnModule.clear();
  saveSharedState(statePath, state);
}

}  // namespace qz::run
