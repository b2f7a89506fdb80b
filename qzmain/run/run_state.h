// QZMAIN's own keys in the shared state, and reading them back: how the
// QZMAIN that starts a run, the QZMAIN each module starts again and the
// QZMAIN that watches the chain tell one another where the run is.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "state/shared_state.h"

namespace qz::run {

using Json = nlohmann::json;

inline constexpr const char* kQueueKey = "qzmainQueue";      // modules still to run
inline constexpr const char* kSummaryKey = "qzmainSummary";  // what each came to
inline constexpr const char* kRunningKey = "qzmainRunning";  // the module started last
inline constexpr const char* kWatchedKey = "qzmainWatched";  // a parent QZMAIN reports

// The JSON value of a key; `fallback` when it is missing, unreadable or of
// another type.
Json jsonKey(const SharedState& state, const char* name, Json fallback);

// The module started last, "" for none.
std::string runningModule(const SharedState& state);

// What the module that ran last left (moduleOutcome), if it is that
// module's; null otherwise.
Json outcomeOf(const SharedState& state, const std::string& module);

void forget(SharedState& state, std::initializer_list<const char*> keys);

// Writes the state into the run's own state file (RunFolder::statePath),
// created when missing, in place: no module is running while this process
// writes it and the next reads it only once this returns, so no one can
// read it half-written, and a hand-off needs no new file and no rename (a
// killed QZMAIN leaves a folder no run reads again). Throws StateFileError.
void handOff(const std::string& statePath, const SharedState& state);

// The hand-off made on the text of a state as serializeSharedState writes
// it (one top-level entry a line of its own, "  \"key\": ..."): without
// moduleOutcome, with instanceCount 0 and returnModule empty. The same
// bytes as serializeSharedState of that text parsed and so changed, made
// without parsing it again; nothing when the text is not in that form.
std::optional<std::string> handOffText(std::string_view leftText);

// The JSON text of the top-level entry `key` of a text in the state
// writer's form; nothing when it has none or is in another form.
std::optional<std::string> writtenValue(std::string_view text, std::string_view key);

// Writes `text` into the run's own state file, in place, as handOff does.
void writeHandOff(const std::string& statePath, std::string_view text);

// QZMAIN's keys leave the state, no module is to follow, and the state is
// saved.
void endRun(SharedState& state, const std::string& statePath);

}  // namespace qz::run
