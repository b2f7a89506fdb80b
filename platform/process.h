// Starting another program, waiting for it, and how it ended: the one place
// this process makes children.
//
// startProcess starts the program at `program` (a path: no search of PATH,
// no shell) with argv (argv[0] the name it is started under), this process's environment with `environment` added
// (a name given replaces the inherited one), in `folder` ("" for this
// process's), with its standard streams where `input`, `output` and `errors`
// say. It returns at once; a program that could not be started (no such
// file, not executable, a redirection that fails, no process left) is
// reported by startProcess itself, with errno, never as an exit status.
// Descriptors of this process that are not close-on-exec are inherited.
//
// waitProcess waits for one started program, waitAnyProcess for whichever
// of this process's children ends first; both retry when a signal
// interrupts the wait, so a failure is one that persists (no such child).
// Every child must be waited for, once.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace qz {

// Where one of the program's standard streams goes.
struct Redirection {
  enum class Kind {
    inherited,   // this process's own stream
    descriptor,  // a copy of `fd`; this process keeps its own
    file,        // `path`: read for input; created or emptied (0644) for output
    toOutput,    // (errors only) where standard output goes
  };
  Kind kind = Kind::inherited;
  int fd = -1;
  std::string path;

  static Redirection inherited() { return {}; }
  static Redirection descriptor(int fd) { return {Kind::descriptor, fd, {}}; }
  static Redirection file(std::string path) { return {Kind::file, -1, std::move(path)}; }
  static Redirection toOutput() { return {Kind::toOutput, -1, {}}; }
};

struct ProcessLaunch {
  std::string program{};
  std::vector<std::string> argv{};  // empty: just the program's path
  std::vector<std::pair<std::string, std::string>> environment{};
  std::string folder{};
  Redirection input{}, output{}, errors{};
  // The program leads a process group of its own (numbered by its pid), so
  // that it and everything it starts can be signalled at once (kill(-pid))
  // and a terminal's Ctrl-C reaches them only through this process.
  bool ownProcessGroup = false;
};

// A started program (platform/result.h): pid when errorNumber is 0; else
// the error's number for the errno of the failed start, and detail
// "cannot start PROGRAM: REASON".
struct ProcessStart {
  pid_t pid = -1;
  int errorNumber = 0;
  std::string detail;
  int osError = 0;
};

ProcessStart startProcess(const ProcessLaunch& launch);

// How a program ended: it exited with exitStatus, or signalNumber (not 0)
// ended it. errorNumber is not 0 when the wait itself failed; then nothing
// is known of the program.
struct ProcessEnd {
  pid_t pid = -1;
  int exitStatus = 0;
  int signalNumber = 0;
  int errorNumber = 0;
  std::string detail;
  int osError = 0;

  bool timedOut = false;  // waitProcessFor ended it (SIGKILL) at its bound
  bool succeeded() const { return errorNumber == 0 && signalNumber == 0 && exitStatus == 0; }
};

ProcessEnd waitProcess(pid_t pid);
ProcessEnd waitAnyProcess();
// Waits at most `milliseconds` for the program; one still running then is
// killed (SIGKILL) and waited for, and its end says timedOut.
ProcessEnd waitProcessFor(pid_t pid, int milliseconds);

// As waitProcessFor, except that at the bound the program is killed with
// every process it started, and those they started, whatever their process
// group: the tree is stopped (SIGSTOP) from the program down, so that none
// of it starts another meanwhile, then killed (SIGKILL). Returns once none
// of it is left (or, at worst, two seconds after the kill). Processes
// whose parent it killed come to this process to be reaped, as
// adoptOrphans makes them, which it does; the program stays in this
// process's group, so a terminal's Ctrl-C still reaches it.
ProcessEnd waitProcessTreeFor(pid_t pid, int milliseconds);

// Whether no process of the group `group` is left. First reaps, without
// waiting, the group's processes that are this process's children and have
// ended: a zombie still counts as a process of its group.
bool processGroupGone(pid_t group);

// Makes this process the one that its descendants' orphans are given to (a
// child subreaper), so that processGroupGone can see a group end even where
// the system's first process does not reap orphans.
void adoptOrphans();

// "exited with status 3", "was ended by signal 9".
std::string endText(const ProcessEnd& end);

// "signal 2, Interrupt": the number and the system's name for it.
std::string signalName(int signalNumber);

// While one lives, this process ignores Ctrl-C and the quit key (SIGINT,
// SIGQUIT), so that on a terminal they reach only the program it waits for;
// every program started meanwhile gets them as this process had them
// before. Not for more than one thread.
class InterruptsForChildren {
 public:
  InterruptsForChildren();
  ~InterruptsForChildren();
  InterruptsForChildren(const InterruptsForChildren&) = delete;
  InterruptsForChildren& operator=(const InterruptsForChildren&) = delete;

 private:
  friend struct InterruptsInChild;
  struct sigaction savedInt_{}, savedQuit_{};
  const InterruptsForChildren* outer_;
};

}  // namespace qz
