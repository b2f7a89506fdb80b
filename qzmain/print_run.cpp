#include "qzmain/print_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "frame/amount_format.h"
#include "frame/client_files.h"
#include "frame/error_box.h"
#include "modules/registry.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/module_start.h"
#include "qzmain/client_description.h"

namespace qz {
namespace {

using Json = nlohmann::json;

// QZMAIN's own keys in the state file.
constexpr const char* kQueueKey = "qzmainQueue";        // modules still to run
constexpr const char* kSummaryKey = "qzmainSummary";    // what each came to
constexpr const char* kRunningKey = "qzmainRunning";    // the module started last
constexpr const char* kWatchedKey = "qzmainWatched";    // a parent QZMAIN reports

enum class Outcome { printed, nothing, failed };

Json entry(const std::string& module, Outcome outcome, const std::string& line) {
  static const char* const names[] = {"printed", "nothing", "failed"};
  return Json{{"module", module}, {"outcome", names[static_cast<int>(outcome)]}, {"line", line}};
}

std::string key(const SharedState& state, const char* name) {
  auto it = state.otherKeys.find(name);
  return it == state.otherKeys.end() ? std::string() : it->second;
}

Json jsonKey(const SharedState& state, const char* name, Json fallback) {
  Json value = Json::parse(key(state, name), nullptr, false);
  return value.is_discarded() || value.type() != fallback.type() ? fallback : value;
}

std::string runningModule(const SharedState& state) {
  return jsonKey(state, kRunningKey, Json("")).get<std::string>();
}

// What the module that ran last left, if it is that module's.
Json outcomeOf(const SharedState& state, const std::string& module) {
  Json outcome = jsonKey(state, kModuleOutcomeKey, Json::object());
  return outcome.value("module", std::string()) == module ? outcome : Json();
}

// The message text of an error number, as the modules find it.
std::string messageFor(int number) {
  return cp437ToUtf8(findShippedErrorMessage(number).value_or(std::string()));
}

std::string errorText(int number, const std::string& message) {
  return "error " + std::to_string(number) + (message.empty() ? "" : ": " + message);
}

// The summary entry of a module that ended and left its outcome.
Json entryFromOutcome(const std::string& module, const Json& outcome) {
  if (outcome.contains("report")) {
    const Json& report = outcome["report"];
    std::string line = module + ": error " + std::to_string(report.value("error", 0)) + " at line " +
                       std::to_string(report.value("lineLabel", 0));
    std::string message = report.value("message", std::string());
    std::string detail = report.value("detail", std::string());
    if (!message.empty()) line += ": " + message;
    if (!detail.empty()) line += " (" + detail + ")";
    return entry(module, Outcome::failed, line);
  }
  const int pages = outcome.value("pages", 0);
  if (outcome.value("bytes", 0LL) == 0)
    return entry(module, Outcome::nothing, module + ": nothing to print for this client");
  return entry(module, Outcome::printed,
               module + ": printed, " + std::to_string(pages) + (pages == 1 ? " page" : " pages"));
}

void forget(SharedState& state, std::initializer_list<const char*> keys) {
  for (const char* name : keys) state.otherKeys.erase(name);
}

// QZMAIN's keys leave the state, and no module is to follow.
void endRun(SharedState& state, const std::string& statePath) {
  forget(state, {kQueueKey, kSummaryKey, kRunningKey, kWatchedKey, kAppendOutputKey});
  state.returnModule.clear();
  saveSharedState(statePath, state);
}

// The summary on standard error and the run's exit status; the run ends.
int finishRun(SharedState& state, const std::string& statePath) {
  Json summary = jsonKey(state, kSummaryKey, Json::array());
  int printed = 0, nothing = 0, failed = 0;
  for (const Json& line : summary) {
    std::fprintf(stderr, "%s\n", line.value("line", std::string()).c_str());
    const std::string outcome = line.value("outcome", std::string());
    if (outcome == "printed") ++printed;
    else if (outcome == "nothing") ++nothing;
    else ++failed;
  }
  std::fprintf(stderr,
               "QZMAIN: %zu module%s: %d printed, %d with nothing to print, %d did not end "
               "normally\n",
               summary.size(), summary.size() == 1 ? "" : "s", printed, nothing, failed);
  endRun(state, statePath);
  return failed > 0 ? kRunSomeFailed : kRunAllNormal;
}

void saveEntries(SharedState& state, const Json& summary) {
  state.otherKeys[kSummaryKey] = summary.dump();
}

std::string signalName(int signalNumber) {
  const char* name = ::strsignal(signalNumber);
  return "signal " + std::to_string(signalNumber) + (name ? std::string(", ") + name : "");
}

// The output file of a print run is created or emptied once, here; the
// modules add to it.
void startOutputFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    throw DescriptionError("cannot create the output file " + path + ": " + std::strerror(errno));
  ::close(fd);
}

std::vector<std::string> queueOf(const std::vector<std::string>& asked) {
  if (asked.empty()) return knownModules();
  std::vector<std::string> queue;
  for (const std::string& name : asked) {
    std::optional<std::string> known = knownModule(name);
    if (!known) {
      std::string list;
      for (const std::string& module : knownModules()) list += (list.empty() ? "" : ", ") + module;
      throw DescriptionError("no module \"" + name + "\"; the modules are " + list);
    }
    queue.push_back(*known);
  }
  return queue;
}

// While it lives, Ctrl-C and the quit key reach the module on the terminal, not
// this watching QZMAIN, which reports the module they end.
class IgnoredInterrupts {
 public:
  IgnoredInterrupts() {
    struct sigaction ignore{};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &savedInt_);
    ::sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~IgnoredInterrupts() { restore(); }
  IgnoredInterrupts(const IgnoredInterrupts&) = delete;
  IgnoredInterrupts& operator=(const IgnoredInterrupts&) = delete;
  // What the process had before (for a child that starts the modules).
  void restore() const {
    ::sigaction(SIGINT, &savedInt_, nullptr);
    ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  }

 private:
  struct sigaction savedInt_{}, savedQuit_{};
};

// Runs the chain of modules from a child process, again after any module
// that broke it, until the queue is empty. Returns kRunReaderGone when the
// screen's reader went away, else what finishRun returns.
int watchQueue(const std::string& statePath) {
  const IgnoredInterrupts interrupts;
  for (;;) {
    pid_t child = ::fork();
    if (child < 0) throw DescriptionError(std::string("cannot start the run: ") + std::strerror(errno));
    if (child == 0) {
      interrupts.restore();
      try {
        SharedState state = loadSharedState(statePath);
        ::_exit(continueQueue(state, statePath));
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "QZMAIN: %s\n", failure.what());
        ::_exit(kRunUnusable);
      }
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    SharedState state = loadSharedState(statePath);
    const std::string running = runningModule(state);
    bool interrupted = false;
    if (!running.empty()) {
      // The chain broke while this module ran: it died, or ended without
      // starting QZMAIN again.
      Json outcome = outcomeOf(state, running);
      if (WIFEXITED(status) && WEXITSTATUS(status) == kRunReaderGone &&
          outcome.value("readerGone", false)) {
        endRun(state, statePath);
        return kRunReaderGone;
      }
      std::string line = running + ": ";
      if (WIFSIGNALED(status)) {
        line += "died (" + signalName(WTERMSIG(status)) + ")";
        interrupted = WTERMSIG(status) == SIGINT;
      } else {
        line += "ended with exit status " + std::to_string(WEXITSTATUS(status)) +
                " without starting QZMAIN again";
      }
      if (!outcome.is_null()) line += "; " + entryFromOutcome(running, outcome)["line"].get<std::string>();
      Json summary = jsonKey(state, kSummaryKey, Json::array());
      summary.push_back(entry(running, Outcome::failed, line));
      saveEntries(state, summary);
      forget(state, {kRunningKey, kModuleOutcomeKey});
      saveSharedState(statePath, state);
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      // The chain's own QZMAIN could not go on (its message is out).
      finishRun(state, statePath);
      return kRunSomeFailed;
    }
    // Ctrl-C ends the whole run, with its summary.
    if (interrupted || jsonKey(state, kQueueKey, Json::array()).empty())
      return finishRun(state, statePath);
  }
}

// Renders the printed file with QZVIEW, with the printer control texts of
// the run's state.
bool renderPreview(const std::string& printedPath, const std::string& statePath,
                   const std::string& previewPath) {
  const std::string viewer = programFolder() + "/QZVIEW";
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::execl(viewer.c_str(), "QZVIEW", printedPath.c_str(), "-o", previewPath.c_str(), "--state",
            statePath.c_str(), static_cast<char*>(nullptr));
    std::fprintf(stderr, "QZMAIN: cannot start %s: %s\n", viewer.c_str(), std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A temporary file for a run that is only previewed; removed when done.
class TemporaryFile {
 public:
  TemporaryFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qzmain.XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) throw DescriptionError(std::string("cannot make a temporary file: ") + std::strerror(errno));
    ::close(fd);
    path_ = pattern;
  }
  ~TemporaryFile() { ::unlink(path_.c_str()); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

bool isPlainFileDevice(const std::string& device) {
  return device != "SCRN:" && !device.empty() && device.back() != ':';
}

const std::vector<std::string>& knownModules() {
  static const std::vector<std::string> modules = [] {
    std::vector<std::string> names;
    for (const RegisteredModule& row : registeredModules()) names.emplace_back(row.identity.name);
    return names;
  }();
  return modules;
}

std::optional<std::string> knownModule(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& module : knownModules())
    if (module == upper) return module;
  return std::nullopt;
}

int continueQueue(SharedState& state, const std::string& statePath) {
  Json queue = jsonKey(state, kQueueKey, Json::array());
  Json summary = jsonKey(state, kSummaryKey, Json::array());

  const std::string running = runningModule(state);
  if (!running.empty()) {
    Json outcome = outcomeOf(state, running);
    summary.push_back(outcome.is_null()
                          ? entry(running, Outcome::failed, running + ": left no account of its run")
                          : entryFromOutcome(running, outcome));
    forget(state, {kRunningKey, kModuleOutcomeKey});
  }

  while (!queue.empty()) {
    std::string next = queue[0].get<std::string>();
    queue.erase(0);
    state.otherKeys[kQueueKey] = queue.dump();
    state.otherKeys[kRunningKey] = Json(next).dump();
    saveEntries(state, summary);
    state.otherKeys.erase(kModuleOutcomeKey);
    state.instanceCount = 0;
    state.returnModule = "QZMAIN";
    saveSharedState(statePath, state);
    int number = startProgram(next);  // returns only when the start failed
    summary.push_back(entry(next, Outcome::failed,
                            next + ": could not be started (" + errorText(number, messageFor(number)) + ")"));
    state.otherKeys.erase(kRunningKey);
  }
  saveEntries(state, summary);
  state.otherKeys[kQueueKey] = Json::array().dump();
  if (state.otherKeys.count(kWatchedKey)) {
    // The QZMAIN that began the run writes the summary.
    state.returnModule.clear();
    saveSharedState(statePath, state);
    return kRunAllNormal;
  }
  return finishRun(state, statePath);
}

int printClient(const PrintRequest& given) {
  // Everything is checked before anything is written.
  PrintRequest request = given;
  std::optional<TemporaryFile> previewed;
  if (!request.previewPath.empty() && !isPlainFileDevice(request.device)) {
    if (request.device != "SCRN:")
      throw DescriptionError("a preview is made from a file: give --device a file name, or none");
    previewed.emplace();
    request.device = previewed->path();
  }
  std::vector<std::string> queue = queueOf(request.modules);
  if (request.device.empty()) throw DescriptionError("no output device: give --device");
  std::string baseName = request.baseName;
  std::optional<ClientFiles> files;
  SharedState state;
  if (!request.descriptionPath.empty()) {
    Json description = readDescriptionFile(request.descriptionPath);
    files = prepareClientFiles(description);
    applyDescriptionState(description, state);
    if (baseName.empty()) baseName = descriptionBaseName(description, request.descriptionPath);
  } else {
    if (baseName.empty()) throw DescriptionError("name a client: --client or --base");
    if (resolveAnyCase(directoryPath(baseName)).empty() &&
        resolveAnyCase(returnDataPath(baseName)).empty())
      throw DescriptionError("no client files " + baseName + ".FOR or " + baseName + ".CLI");
    // The state values QZMAIN write kept beside the files.
    std::string saved = resolveAnyCase(savedStatePath(baseName));
    if (!saved.empty()) applyDescriptionState(Json{{"state", readDescriptionFile(saved)}}, state);
  }

  if (isPlainFileDevice(request.device)) startOutputFile(request.device);
  if (files) writeClientFiles(*files, baseName);
  const std::pair<const char*, const std::string*> heads[] = {
      {"returnNames", &state.returnNames}, {"taxpayerSsn", &state.taxpayerSsn}};
  for (const auto& [name, value] : heads) {
    if (value->empty())
      std::fprintf(stderr, "QZMAIN: %s is empty: the form heads will show none (%s)\n", name,
                   files ? "give it in the description's \"state\""
                         : "write the client with QZMAIN write from a description that has it");
  }

  state.clientBaseName = baseName;
  state.outputDevice = request.device;
  state.runMode = static_cast<std::int16_t>(request.runMode);
  // As the main module leaves it after the modules it ran before.
  state.amountPattern = std::string(kStandardPattern);
  state.otherKeys[kQueueKey] = Json(queue).dump();
  state.otherKeys[kWatchedKey] = "true";
  if (isPlainFileDevice(request.device)) state.otherKeys[kAppendOutputKey] = "true";
  const std::string statePath = stateFilePath();
  saveSharedState(statePath, state);
  int status = watchQueue(statePath);
  if (!request.previewPath.empty() && status != kRunReaderGone) {
    if (renderPreview(request.device, statePath, request.previewPath))
      std::fprintf(stderr, "QZMAIN: preview in %s\n", request.previewPath.c_str());
    else
      status = kRunSomeFailed;
  }
  return status;
}

}  // namespace qz
