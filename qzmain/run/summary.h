// The run's summary: one entry per module ({"module", "outcome", "line"}),
// kept in the state under kSummaryKey while the run goes on, written on
// standard error at its end.
#pragma once

#include <string>

#include "qzmain/run/run_state.h"

namespace qz::run {

enum class Outcome { printed, nothing, failed };

Json summaryEntry(const std::string& module, Outcome outcome, const std::string& line);

// The entry of a module that ended and left its outcome: printed and how
// many pages, nothing to print, or the error that ended it.
Json entryFromOutcome(const std::string& module, const Json& outcome);

// "error 53: File not found": the number and its shipped message.
std::string errorText(int number);

Json summaryOf(const SharedState& state);
void saveSummary(SharedState& state, const Json& summary);

// Writes every entry's line and the run's line on standard error; returns
// the run's exit status.
int sayRun(const Json& summary);

// sayRun on the summary kept in the state, then the run ended (endRun).
int finishRun(SharedState& state, const std::string& statePath);

}  // namespace qz::run
