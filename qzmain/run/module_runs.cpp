#include "qzmain/run/module_runs.h"

#include <signal.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/process.h"
#include "clientfiles/exit_status.h"
#include "qzmain/run/stop_signals.h"
#include "qzmain/run/summary.h"

namespace qz::run {
namespace {


// What a module said on standard error: its first 16 MiB, more than any
// module says.
std::string fileText(const std::string& path) {
  constexpr long long kMaxSaid = 16LL << 20;
  return readDataFile(path, kMaxSaid, /*insideFolder=*/false, /*anyCase=*/false, Beyond::cut).bytes;
}

// What the module wrote on standard error, said now; its report line is
// left to its summary entry, which says the same.
void passOnErrors(const std::string& errorsPath, const std::string& module, bool reported) {
  std::istringstream lines(fileText(errorsPath));
  const std::string reportStart = module + ": error ";
  for (std::string line; std::getline(lines, line);) {
    if (reported && line.rfind(reportStart, 0) == 0) continue;
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// The summary entry of a module that ended, from how it ended and what it
// left in the state.
Json entryOf(const std::string& module, const ProcessEnd& end, const Json& outcome) {
  if (end.signalNumber != 0) {
    std::string line = module + ": died (" + signalName(end.signalNumber) + ")";
    if (!outcome.is_null()) line += "; " + entryFromOutcome(module, outcome)["line"].get<std::string>();
    return summaryEntry(module, Outcome::failed, line);
  }
  if (outcome.is_null())
    return summaryEntry(module, Outcome::failed,
                        module + ": " + endText(end) + " and left no account of its run");
  return entryFromOutcome(module, outcome);
}

}  // namespace

ModuleRuns runModules(const std::vector<std::string>& queue, const std::string& statePath,
                      const std::string& errorsPath) {
  ModuleRuns runs;
  const InterruptsForChildren interrupts;
  std::size_t next = 0;
  // The state as the last module left it, read once after each module.
  SharedState state = loadSharedState(statePath);
  for (; next < queue.size() && stopSignalSeen() == 0; ++next) {
    const std::string& module = queue[next];
    // The hand-off, as the chain's QZMAIN makes it.
    state.otherKeys.erase(kModuleOutcomeKey);
    state.instanceCount = 0;
    state.returnModule.clear();
    handOff(statePath, state);

    const ProcessStart started =
        startProcess({.program = programFolder() + "/" + module,
                      .argv = {module},
                      .environment = {{"QZSTATE", statePath}},
                      .errors = Redirection::file(errorsPath)});
    if (started.errorNumber != 0) {
      runs.summary.push_back(summaryEntry(
          module, Outcome::failed, module + ": could not be started (" + started.detail + ")"));
      continue;
    }
    setRunningChild(started.pid);
    if (stopSignalSeen() != 0) ::kill(started.pid, stopSignalSeen());  // stopped as it started
    const ProcessEnd end = waitProcess(started.pid);
    setRunningChild(0);
    if (end.errorNumber != 0) {
      runs.summary.push_back(summaryEntry(module, Outcome::failed, module + ": " + end.detail));
      ++next;
      break;
    }

    Json outcome;
    try {
      state = loadSharedState(statePath);
      outcome = outcomeOf(state, module);
    } catch (const StateFileError& problem) {
      passOnErrors(errorsPath, module, false);
      runs.summary.push_back(summaryEntry(
          module, Outcome::failed, module + ": left a state file that cannot be read: " + problem.what()));
      ++next;
      break;  // no state to hand on
    }
    passOnErrors(errorsPath, module, outcome.contains("report"));
    if (end.signalNumber == 0 && end.exitStatus == kReaderGoneStatus && outcome.value("readerGone", false)) {
      runs.readerGone = true;
      return runs;
    }
    runs.summary.push_back(entryOf(module, end, outcome));
    if (end.signalNumber == SIGINT) {
      ++next;
      break;  // Ctrl-C ends the whole run, with its summary
    }
  }
  runs.stoppedBy = stopSignalSeen();
  for (; next < queue.size(); ++next)
    runs.summary.push_back(summaryEntry(queue[next], Outcome::failed,
                                        queue[next] + ": not run, the run was stopped"));
  return runs;
}

}  // namespace qz::run
