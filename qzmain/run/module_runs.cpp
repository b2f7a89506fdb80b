#include "qzmain/run/module_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <cstdio>
#include <optional>
#include <sstream>

#include "platform/files.h"
#include "platform/process.h"
#include "clientfiles/exit_status.h"
#include "qzmain/run/stop_signals.h"
#include "qzmain/run/summary.h"

namespace qz::run {
namespace {


// The run's errors file, open for the whole run: each module's standard
// error is a copy of it (appending, so each module writes from the start
// once it is emptied), read after the module only when it holds anything.
class ErrorsFile {
 public:
  explicit ErrorsFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600)) {}
  ~ErrorsFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  ErrorsFile(const ErrorsFile&) = delete;
  ErrorsFile& operator=(const ErrorsFile&) = delete;

  // Where a module's standard error goes: this file, or (when it could not
  // be made) this process's own.
  Redirection forModule() const { return fd_ >= 0 ? Redirection::descriptor(fd_) : Redirection::inherited(); }

  // What the module wrote, its first 16 MiB (more than any module says);
  // the file is empty again for the next.
  std::string take() {
    constexpr long long kMaxSaid = 16LL << 20;
    struct stat info;
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || info.st_size == 0) return {};
    std::string text(static_cast<std::size_t>(std::min<long long>(info.st_size, kMaxSaid)), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = ::pread(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    text.resize(done);
    if (::ftruncate(fd_, 0) != 0) {
      // Kept: the next module's lines follow these, said again with its.
    }
    return text;
  }

 private:
  int fd_;
};

// What the module wrote on standard error, said now; its report line is
// left to its summary entry, which says the same.
void passOnErrors(const std::string& errors, const std::string& module, bool reported) {
  if (errors.empty()) return;
  std::istringstream lines(errors);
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
                      const std::string& errorsPath, PrintedFile& printed) {
  ModuleRuns runs;
  const InterruptsForChildren interrupts;
  std::size_t next = 0;
  // The state as the last module left it, read once after each module: its
  // text, handed on with the hand-off's changes made on the text, and the
  // state parsed from it, for its outcome (and for a text in another form).
  std::string leftText = readSharedStateText(statePath);
  std::optional<std::string> handedOn = handOffText(leftText);
  std::optional<SharedState> state;
  const std::string folder = programFolder();
  ErrorsFile errors(errorsPath);
  for (; next < queue.size() && stopSignalSeen() == 0; ++next) {
    const std::string& module = queue[next];
    // The hand-off, as the chain's QZMAIN makes it.
    if (handedOn) {
      writeHandOff(statePath, *handedOn);
    } else {
      if (!state) state = parseSharedState(leftText, statePath);
      state->otherKeys.erase(kModuleOutcomeKey);
      state->instanceCount = 0;
      state->returnModule.clear();
      handOff(statePath, *state);
    }

    const ProcessStart started =
        startProcess({.program = folder + "/" + module,
                      .argv = {module},
                      .environment = {{"QZSTATE", statePath}},
                      .errors = errors.forModule()});
    if (started.errorNumber != 0) {
      runs.summary.push_back(summaryEntry(
          module, Outcome::failed, module + ": could not be started (" + started.detail + ")"));
      continue;
    }
    setRunningChild(started.pid);
    if (stopSignalSeen() != 0) ::kill(started.pid, stopSignalSeen());  // stopped as it started
    const ProcessEnd end = waitProcess(started.pid);
    setRunningChild(0);
    printed.moduleEnded();
    if (end.errorNumber != 0) {
      runs.summary.push_back(summaryEntry(module, Outcome::failed, module + ": " + end.detail));
      ++next;
      break;
    }

    Json outcome;
    try {
      leftText = readSharedStateText(statePath);
      state.reset();
      // The module's account from its own entry when the text is as the
      // state writer writes it (the next module checks the rest as it reads
      // it); otherwise the whole state, parsed and checked here.
      handedOn = handOffText(leftText);
      const std::optional<std::string> account =
          handedOn ? writtenValue(leftText, kModuleOutcomeKey) : std::nullopt;
      const Json written = account ? Json::parse(*account, nullptr, false) : Json();
      if (written.is_object()) {
        outcome = written.value("module", std::string()) == module ? written : Json();
      } else {
        state = parseSharedState(leftText, statePath);
        outcome = outcomeOf(*state, module);
      }
    } catch (const StateFileError& problem) {
      passOnErrors(errors.take(), module, false);
      runs.summary.push_back(summaryEntry(
          module, Outcome::failed, module + ": left a state file that cannot be read: " + problem.what()));
      ++next;
      break;  // no state to hand on
    }
    passOnErrors(errors.take(), module, outcome.contains("report"));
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
