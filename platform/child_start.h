// The system's side of starting one child (platform/process.h is the
// interface the rest of the tree uses): the child borrows this process's
// memory from vfork until its exec, so a start costs no copy of the page
// tables however large this program is, and it puts back only the signal
// dispositions that this tree's programs change, not every signal of the
// system one by one.
//
// Signals: every signal is blocked in this thread from before the vfork
// until the child has execed or failed, so no handler of this process
// runs in the child. The child then sets to the default each signal of
// kSignalsGivenHandlers that has a handler here, and each signal of
// `resetToDefault` (those this process ignores for now but had by
// default); every other disposition, ignored ones included, is inherited
// as exec always leaves them. A program of this tree that gives another
// signal a handler adds it to kSignalsGivenHandlers.
//
// Thread-safe: only the calling thread is suspended while the child
// starts. Everything the plan points to must stay alive for the call.
#pragma once

#include <signal.h>
#include <sys/types.h>

namespace qz {

inline constexpr int kSignalsGivenHandlers[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP,
                                                SIGABRT, SIGTSTP, SIGALRM};

// One standard stream of the child, as the child sets it up.
struct ChildStream {
  enum class Kind { inherited, descriptor, file, toOutput };
  Kind kind = Kind::inherited;
  int fd = -1;                 // descriptor: copied onto the stream
  const char* path = nullptr;  // file: read (input) or created or emptied, 0644 (output)
};

struct ChildPlan {
  const char* program = nullptr;    // a path, run as it is (no search, no shell)
  char* const* argv = nullptr;      // null-terminated
  char* const* environment = nullptr;
  const char* folder = nullptr;     // null: this process's
  ChildStream streams[3]{};         // standard input, output, error, set up in that order
  bool ownProcessGroup = false;     // the child leads a new process group
  sigset_t resetToDefault{};
};

// The child's pid, or -1 with `error` set to the errno of the step that
// failed (the fork, the folder, a stream, the exec); a child that failed
// to start has been waited for already.
pid_t startChild(const ChildPlan& plan, int& error);

}  // namespace qz
