#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/child_start.h"
#include "platform/error_numbers.h"

extern char** environ;

namespace qz {
namespace {

// The guard in force, if any: its saved dispositions are the children's.
const InterruptsForChildren* activeInterrupts = nullptr;

// One standard stream as the child sets it up.
ChildStream streamOf(const Redirection& how) {
  switch (how.kind) {
    case Redirection::Kind::inherited: return {};
    case Redirection::Kind::descriptor: return {ChildStream::Kind::descriptor, how.fd, nullptr};
    case Redirection::Kind::file: return {ChildStream::Kind::file, -1, how.path.c_str()};
    case Redirection::Kind::toOutput: return {ChildStream::Kind::toOutput, -1, nullptr};
  }
  return {};
}

// This process's environment with the additions: the inherited entries
// as they are, the added ones from `store`.
std::vector<char*> environmentFor(const ProcessLaunch& launch, std::vector<std::string>& store) {
  auto replaced = [&](const char* entry) {
    for (const auto& [name, value] : launch.environment)
      if (std::strncmp(entry, name.c_str(), name.size()) == 0 && entry[name.size()] == '=') return true;
    return false;
  };
  std::vector<char*> pointers;
  for (char** entry = environ; entry && *entry; ++entry)
    if (!replaced(*entry)) pointers.push_back(*entry);
  store.reserve(launch.environment.size());
  for (const auto& [name, value] : launch.environment) store.push_back(name + "=" + value);
  for (std::string& text : store) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

ProcessStart startFailure(const ProcessLaunch& launch, int error) {
  return {-1, err::fromErrno(error), "cannot start " + launch.program + ": " + std::strerror(error), error};
}

ProcessEnd endOf(pid_t pid, int status) {
  ProcessEnd end;
  end.pid = pid;
  if (WIFSIGNALED(status)) end.signalNumber = WTERMSIG(status);
  else end.exitStatus = WEXITSTATUS(status);
  return end;
}

ProcessEnd waitFor(pid_t pid) {
  int status = 0;
  pid_t ended;
  while ((ended = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  if (ended < 0) {
    ProcessEnd failed;
    failed.osError = errno;
    failed.errorNumber = err::fromErrno(failed.osError);
    failed.detail = std::string("cannot wait for a started program: ") + std::strerror(failed.osError);
    return failed;
  }
  return endOf(ended, status);
}

}  // namespace

// Reads the saved dispositions of the guard in force for a child.
struct InterruptsInChild {
  static void signalsToReset(sigset_t& reset) {
    ::sigemptyset(&reset);
    // Without a guard the set stays empty, and the child simply inherits which signals are
    // ignored.
    if (!activeInterrupts) return;
    // A signal the process ignored before stays ignored; one it handled or
    // took by default is the default again (a handler does not survive exec).
    if (activeInterrupts->savedInt_.sa_handler != SIG_IGN) ::sigaddset(&reset, SIGINT);
    if (activeInterrupts->savedQuit_.sa_handler != SIG_IGN) ::sigaddset(&reset, SIGQUIT);
  }
};

ProcessStart startProcess(const ProcessLaunch& launch) {
  if (launch.program.empty()) return startFailure(launch, ENOENT);
  std::vector<std::string> texts = launch.argv.empty() ? std::vector<std::string>{launch.program} : launch.argv;
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentTexts;
  std::vector<char*> environment = environmentFor(launch, environmentTexts);

  ChildPlan plan;
  plan.program = launch.program.c_str();
  plan.argv = argv.data();
  plan.environment = environment.data();
  plan.folder = launch.folder.empty() ? nullptr : launch.folder.c_str();
  plan.streams[STDIN_FILENO] = streamOf(launch.input);
  plan.streams[STDOUT_FILENO] = streamOf(launch.output);
  plan.streams[STDERR_FILENO] = streamOf(launch.errors);
  plan.ownProcessGroup = launch.ownProcessGroup;
  InterruptsInChild::signalsToReset(plan.resetToDefault);
  int error = 0;
  const pid_t pid = startChild(plan, error);
  if (pid < 0) return startFailure(launch, error);
  ProcessStart started;
  started.pid = pid;
  return started;
}

ProcessEnd waitProcess(pid_t pid) { return waitFor(pid); }

namespace {

// How often a bounded wait looks whether a program has ended.
constexpr int kStepMilliseconds = 10;

// The program's end when it comes within `milliseconds` (or the wait
// cannot be had, which the end says); nothing when it is still running.
std::optional<ProcessEnd> endWithin(pid_t pid, int milliseconds) {
  for (int waited = 0; waited < milliseconds; waited += kStepMilliseconds) {
    int status = 0;
    const pid_t ended = ::waitpid(pid, &status, WNOHANG);
    if (ended == pid) return endOf(ended, status);
    if (ended < 0 && errno != EINTR) return waitFor(pid);  // says why it cannot wait
    ::usleep(kStepMilliseconds * 1000);
  }
  return std::nullopt;
}

}  // namespace

ProcessEnd waitProcessFor(pid_t pid, int milliseconds) {
  if (std::optional<ProcessEnd> end = endWithin(pid, milliseconds)) return *end;
  ::kill(pid, SIGKILL);
  ProcessEnd end = waitFor(pid);
  end.timedOut = true;
  return end;
}

namespace {

// Every process's parent, from /proc.
std::map<pid_t, pid_t> parentsOfAll() {
  std::map<pid_t, pid_t> parents;
  DIR* proc = ::opendir("/proc");
  if (!proc) return parents;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // "PID (NAME) STATE PPID ...": the name may hold blanks and parentheses.
    const std::string::size_type close = text.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(text.substr(close + 1));
    std::string state;
    long parent = 0;
    if (rest >> state >> parent) parents[static_cast<pid_t>(pid)] = static_cast<pid_t>(parent);
  }
  ::closedir(proc);
  return parents;
}

// `root` and every process below it that is still there.
std::set<pid_t> treeBelow(pid_t root) {
  const std::map<pid_t, pid_t> parents = parentsOfAll();
  std::set<pid_t> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [pid, parent] : parents)
      if (tree.count(parent) && tree.insert(pid).second) grew = true;
  }
  return tree;
}

}  // namespace

ProcessEnd waitProcessTreeFor(pid_t pid, int milliseconds) {
  adoptOrphans();
  if (std::optional<ProcessEnd> end = endWithin(pid, milliseconds)) return *end;
  // Stopped from the top down until no new one shows: a stopped process
  // starts none.
  std::set<pid_t> tree;
  for (std::size_t seen = 0;;) {
    for (const pid_t member : treeBelow(pid))
      if (tree.insert(member).second) ::kill(member, SIGSTOP);
    if (tree.size() == seen) break;
    seen = tree.size();
  }
  for (const pid_t member : tree) ::kill(member, SIGKILL);
  ProcessEnd end = waitFor(pid);
  end.timedOut = true;
  // The rest are gone once reaped: by this process, which they come to as
  // their parents die, or by their own parents.
  constexpr int kGoneMilliseconds = 2000;
  for (int waited = 0; waited < kGoneMilliseconds && !tree.empty(); waited += kStepMilliseconds) {
    for (auto it = tree.begin(); it != tree.end();) {
      int status = 0;
      const bool gone = *it == pid || ::waitpid(*it, &status, WNOHANG) == *it ||
                        (::kill(*it, 0) != 0 && errno == ESRCH);
      it = gone ? tree.erase(it) : std::next(it);
    }
    if (!tree.empty()) ::usleep(kStepMilliseconds * 1000);
  }
  return end;
}

// With -1 the next child to end is taken, whichever it is; the result's pid tells which.
ProcessEnd waitAnyProcess() { return waitFor(-1); }

bool processGroupGone(pid_t group) {
  int status = 0;
  // Ended children are collected first, because a zombie still counts as a member of its group.
  while (::waitpid(-group, &status, WNOHANG) > 0) {
  }
  // Signal 0 only tests for the group. Another errno, such as EPERM, means that it still exists.
  return ::kill(-group, 0) != 0 && errno == ESRCH;
}

// Descendants whose parent has ended become children of this process, so the waits here can
// collect them.
void adoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

std::string endText(const ProcessEnd& end) {
  return end.signalNumber ? "was ended by signal " + std::to_string(end.signalNumber)
                          : "exited with status " + std::to_string(end.exitStatus);
}

std::string signalName(int signalNumber) {
  const char* name = ::strsignal(signalNumber);
  return "signal " + std::to_string(signalNumber) + (name ? std::string(", ") + name : "");
}

InterruptsForChildren::InterruptsForChildren() : outer_(activeInterrupts) {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  ::sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &savedInt_);
  ::sigaction(SIGQUIT, &ignore, &savedQuit_);
  // A guard inside another saves "ignored"; the children's dispositions
  // are the outermost's.
  if (!outer_) activeInterrupts = this;
}

// Nested guards must end in reverse order of their making, since each puts back what it found.
InterruptsForChildren::~InterruptsForChildren() {
  ::sigaction(SIGINT, &savedInt_, nullptr);
  ::sigaction(SIGQUIT, &savedQuit_, nullptr);
  if (activeInterrupts == this) activeInterrupts = outer_;
}

}  // namespace qz
