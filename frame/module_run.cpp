#include "frame/module_run.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

#include "errors/run_time_error.h"
#include "platform/cp437.h"
#include "platform/module_start.h"
#include "platform/text_case.h"

namespace qz {
namespace {

// --- the arguments ---

void printHelp(const ModuleInfo& info) {
  const std::string name(info.identity.name);
  std::printf(
      "%s - %.*s\n"
      "\n"
      "Usage: %s [--help]\n"
      "\n"
      "Prints its form for the client the shared state names, to the device it\n"
      "names (outputDevice), writes the state back and starts the module named in\n"
      "returnModule. QZMAIN print starts it; by hand, run it in a folder that holds\n"
      "a state file, with an empty returnModule.\n"
      "\n"
      "Reads:\n"
      "  QZSTATE      names the shared state file (default: qzstate.json in the\n"
      "               current folder); it is read first and written back at the end\n"
      "  QZDEVICES    names the device table, for printer names ending in \":\"\n"
      "  the client's files <base>.FOR, <base>.CLI and <base>.Not (clientBaseName),\n"
      "               those the form needs, read only, in any letter case\n"
      "  error.msg    the messages of the error report: the current folder, then\n"
      "               the program's folder\n"
      "\n"
      "Exit statuses:\n"
      "  0    the run ended normally with no module to start (returnModule empty)\n"
      "  1    the run ended in a report (an error met while printing) with no\n"
      "       module to start\n"
      "  2    no state file, or one that cannot be read or holds a bad value\n"
      "  3    returnModule could not be started in three attempts\n"
      "  4    the state could not be written back in three attempts (nothing\n"
      "       started)\n"
      "  64   a wrong argument\n"
      "  141  the screen's output went into a pipe whose reader has gone\n"
      "Errors met while printing are reported (and left in the state's\n"
      "moduleOutcome); the module then ends the normal way: it writes the state\n"
      "back and starts returnModule.\n",
      name.c_str(), static_cast<int>(info.identity.title.size()), info.identity.title.data(), name.c_str());
}

// The exit status when the arguments end the program before the run
// (--help, a usage error); nothing when the run is to go ahead.
std::optional<int> answerArguments(const ModuleInfo& info, int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    printHelp(info);
    return 0;
  }
  if (argc > 1) {
    const std::string name(info.identity.name);
    const char* wrong = std::string_view(argv[1]) == "--help" ? argv[2] : argv[1];
    std::fprintf(stderr, "%s: unknown argument \"%s\"; %s takes no arguments but a lone --help\n",
                 name.c_str(), wrong, name.c_str());
    return kUsageStatus;
  }
  return std::nullopt;
}

// --- the state file ---

// The state read, or nothing after a message on standard error.
std::optional<SharedState> loadStateOrSay(const ModuleInfo& info, const std::string& statePath) {
  try {
    return loadSharedState(statePath);
  } catch (const StateFileError& problem) {
    const std::string name(info.identity.name);
    struct stat found;
    if (::stat(statePath.c_str(), &found) != 0 && errno == ENOENT) {
      // Run by hand in the wrong folder, most likely: say how to get one.
      const char* named = std::getenv("QZSTATE");
      const char* where = named && *named ? " (named by QZSTATE)" : " here (or set QZSTATE)";
      std::fprintf(stderr, "%s: no state file %s%s; QZMAIN print writes one\n", name.c_str(),
                   statePath.c_str(), where);
    } else {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.what());
    }
    return std::nullopt;
  }
}

// --- the run ---

// moduleOutcome's "report" of an error.
nlohmann::json reportOf(const ErrorHandler& handler, const RunTimeError& error) {
  return nlohmann::json{{"error", error.number()},
                        {"lineLabel", error.lineLabel()},
                        {"message", cp437ToUtf8(handler.messageText(error.number()))},
                        {"detail", error.what()}};
}

// --- the chain ---

// Adds the module to the state's moduleChain, the modules run since the
// main module last ran (entries that are no program names are dropped).
// When returnModule names one of them, and not the main module (the hub,
// started any number of times), what the loop is, for the report.
std::optional<std::string> recordInChain(SharedState& state, const std::string& self) {
  nlohmann::json chain = nlohmann::json::array();
  if (auto held = state.otherKeys.find(kModuleChainKey); held != state.otherKeys.end()) {
    const nlohmann::json value = nlohmann::json::parse(held->second, nullptr, false);
    if (value.is_array())
      for (const nlohmann::json& entry : value)
        if (entry.is_string() && isBareProgramName(entry.get<std::string>())) chain.push_back(entry);
  }
  chain.push_back(self);
  state.otherKeys[kModuleChainKey] = chain.dump();
  const std::string next = upperCase(state.returnModule);
  if (next.empty() || next == kMainModuleName) return std::nullopt;
  std::string path;
  bool again = false;
  for (const nlohmann::json& entry : chain) {
    const std::string ran = entry.get<std::string>();
    again = again || upperCase(ran) == next;
    path += ran + " -> ";
  }
  if (!again) return std::nullopt;
  return "returnModule \"" + cp437ToUtf8(state.returnModule) +
         "\" would start a module this chain has already run: " + path + cp437ToUtf8(state.returnModule);
}

// What the run came to, for moduleOutcome.
struct RunOutcome {
  nlohmann::json report;  // null unless the module ended with a report
  bool readerGone = false;
};

// The form's common run and the channel's close, every failure turned into
// the outcome (reported by the handler first).
RunOutcome runSteps(const FormInfo& info, MakeForm makeForm, Module& module) {
  RunOutcome outcome;
  std::unique_ptr<FormPage> form;  // outlives the steps: the module's case may use it
  ErrorHandler& handler = module.handler();
  try {
    try {
      form = makeForm(module, info);
      if (info.moduleCase)
        handler.setModuleCase([&info, &form](const RunTimeError& error) {
          return info.moduleCase(*form, error);
        });
      runFormSteps(*form);
      // Part of the work: a print command that failed, or a device that
      // lost the last bytes, is reported like any fault (no prompt: the
      // bytes are gone).
      module.closeOutput();
    } catch (const RunTimeError&) {
      throw;
    } catch (const ReaderGone&) {
      throw;
    } catch (const std::exception& failure) {
      // Anything else that fails (memory, a library) is an illegal function
      // call to the handler, never a crash.
      throw RunTimeError(err::kIllegalFunctionCall, failure.what());
    }
  } catch (const ReaderGone&) {
    // Ended quietly, as a program writing into a closed pipe is.
    outcome.readerGone = true;
  } catch (const RunTimeError& error) {
    if (!handler.takenByModuleCase(error)) {
      module.flushOutput();  // what was printed is out before the report
      handler.reportRunTimeError(error);
      outcome.report = reportOf(handler, error);
    }
  }
  return outcome;
}

// --- the exit ---

// moduleOutcome's JSON text.
std::string outcomeText(const ModuleInfo& info, const Module& module, const RunOutcome& outcome) {
  nlohmann::json text{{"module", std::string(info.identity.name)},
                      {"pages", module.pagesPrinted()},
                      {"bytes", module.bytesPrinted()}};
  if (!outcome.report.is_null()) text["report"] = outcome.report;
  if (outcome.readerGone) text["readerGone"] = true;
  return text.dump();
}

// Files closed before the state is written and the next module started,
// so that it may open them again. A write or start that fails is reported
// and tried again, three attempts in all; the status says which of the
// two failed last.
int exitRun(const ModuleInfo& info, Module& module, RunOutcome outcome,
            const std::string& statePath, Console& console, bool startNext) {
  SharedState& state = module.state();
  ErrorHandler reporter(state, console);
  const std::string name(info.identity.name);
  const bool starts = startNext && !outcome.readerGone && !state.returnModule.empty();
  const std::optional<std::string> loop = starts ? recordInChain(state, name) : std::nullopt;
  if (loop) {
    // Started again, it would run the same chain for ever.
    const RunTimeError looping(err::kIllegalFunctionCall, *loop);
    reporter.reportRunTimeError(looping);
    if (outcome.report.is_null()) outcome.report = reportOf(reporter, looping);
  }
  // A chain that starts nothing more has ended: the next module run by
  // hand begins a new one.
  if (!starts || loop) state.otherKeys.erase(kModuleChainKey);
  for (int attempt = 1;; ++attempt) {
    module.closeAllFiles();
    state.otherKeys[kModuleOutcomeKey] = outcomeText(info, module, outcome);
    bool stateWritten = false;
    try {
      try {
        saveSharedState(statePath, state);
        stateWritten = true;
      } catch (const StateFileError& unwritten) {
        throw RunTimeError(unwritten.number(), unwritten.what());
      }
      // No one reads the run's screen any more: nothing further is started.
      if (outcome.readerGone) return kReaderGoneStatus;
      // Run by hand: a script sees from the status that the run ended in
      // a report.
      if (state.returnModule.empty()) return outcome.report.is_null() ? 0 : kReportStatus;
      if (!startNext) return 0;
      if (loop) return kStartFailedStatus;
      const Status started = startProgram(state.returnModule);
      throw RunTimeError(started.errorNumber,
                         "cannot start module \"" + cp437ToUtf8(state.returnModule) + "\": " + started.detail);
    } catch (const RunTimeError& error) {
      if (attempt >= 3) {
        std::fprintf(stderr, "%s\n", cp437ToUtf8(reporter.reportText(error)).c_str());
        if (stateWritten) return kStartFailedStatus;
        // Nothing was started: the next module would not have had the
        // state this one leaves.
        std::fprintf(stderr, "%s: the state could not be written back to %s\n", name.c_str(),
                     statePath.c_str());
        return kStateUnwrittenStatus;
      }
      reporter.reportRunTimeError(error);
    }
  }
}

}  // namespace

int runForm(const FormInfo& info, MakeForm makeForm, int argc, char** argv) {
  if (std::optional<int> status = answerArguments(info.module, argc, argv)) return *status;
  return runForm(info, makeForm, stateFilePath(), processConsole());
}

int runForm(const FormInfo& info, MakeForm makeForm, const std::string& statePath,
            Console& console, bool startNext) {
  std::optional<SharedState> state = loadStateOrSay(info.module, statePath);
  if (!state) return 2;
  Module module(info.module, *state, console);
  module.setStatePath(statePath);
  state->moduleName = std::string(info.module.identity.name);
  const RunOutcome outcome = runSteps(info, makeForm, module);
  return exitRun(info.module, module, outcome, statePath, console, startNext);
}

}  // namespace qz
