#include "platform/child_start.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace qz {
namespace {

// In the child, which shares this process's memory until its exec: only
// system calls, nothing that allocates or takes a lock. A failure is left
// in `failed` for the parent and ends the child.
[[noreturn]] void fail(volatile int* failed) {
  *failed = errno != 0 ? errno : EINVAL;
  ::_exit(127);
}

void setDefault(int signalNumber) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigemptyset(&byDefault.sa_mask);
  ::sigaction(signalNumber, &byDefault, nullptr);
}

bool setUpStream(const ChildStream& how, int stream) {
  switch (how.kind) {
    case ChildStream::Kind::inherited:
      return true;
    case ChildStream::Kind::toOutput:
      return ::dup2(STDOUT_FILENO, stream) == stream;
    case ChildStream::Kind::descriptor:
      // The same number: it only has to survive the exec.
      if (how.fd == stream) return ::fcntl(stream, F_SETFD, 0) == 0;
      return ::dup2(how.fd, stream) == stream;
    case ChildStream::Kind::file: {
      const int flags = stream == STDIN_FILENO ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
      const int fd = ::open(how.path, flags, 0644);
      if (fd < 0) return false;
      if (fd == stream) return true;
      const bool moved = ::dup2(fd, stream) == stream;
      ::close(fd);
      return moved;
    }
  }
  errno = EINVAL;
  return false;
}

[[noreturn]] void runChild(const ChildPlan& plan, const sigset_t& parentMask, volatile int* failed) {
  for (int signalNumber : kSignalsGivenHandlers) {
    struct sigaction current {};
    if (::sigismember(&plan.resetToDefault, signalNumber) == 1) {
      setDefault(signalNumber);
    } else if (::sigaction(signalNumber, nullptr, &current) == 0 &&
               ((current.sa_flags & SA_SIGINFO) ||
                (current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN))) {
      setDefault(signalNumber);
    }
  }
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    bool listed = false;
    for (int handled : kSignalsGivenHandlers) listed = listed || handled == signalNumber;
    if (!listed && ::sigismember(&plan.resetToDefault, signalNumber) == 1) setDefault(signalNumber);
  }
  if (plan.ownProcessGroup && ::setpgid(0, 0) != 0) fail(failed);
  if (plan.folder && ::chdir(plan.folder) != 0) fail(failed);
  for (int stream = 0; stream < 3; ++stream)
    if (!setUpStream(plan.streams[stream], stream)) fail(failed);
  ::sigprocmask(SIG_SETMASK, &parentMask, nullptr);
  ::execve(plan.program, plan.argv, plan.environment);
  fail(failed);
}

}  // namespace

pid_t startChild(const ChildPlan& plan, int& error) {
  volatile int failed = 0;
  sigset_t all, saved;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &saved);
  const pid_t pid = ::vfork();
  if (pid == 0) runChild(plan, saved, &failed);
  const int forkError = errno;
  ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  if (pid < 0) {
    error = forkError;
    return -1;
  }
  if (failed != 0) {
    // The child has ended (vfork returns once it has execed or exited).
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    error = failed;
    return -1;
  }
  error = 0;
  return pid;
}

}  // namespace qz
