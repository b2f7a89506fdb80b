/*
 * Forks a shell command onto a new pseudo terminal and plays a scripted user against it. The
 * parent collects what the terminal shows, types each step's keys once its text has appeared, and
 * stops at end of output or after 20 seconds. It then reaps or kills the child and turns its wait
 * status into one number.
 */
#include "tests/support/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

namespace qz::testing {

TerminalRun runOnTerminal(const std::string& folder, const std::string& command,
                          const std::vector<TerminalStep>& steps, bool raw) {
  TerminalRun run;
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return run;
  const std::string slaveName = ::ptsname(master);
  pid_t child = ::fork();
  if (child < 0) {
    ::close(master);
    return run;
  }
  if (child == 0) {
    // Ignored signals stay ignored across exec, so without this reset a Ctrl-C typed by a step
    // might do nothing.
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGPIPE}) ::signal(signalNumber, SIG_DFL);
    ::setsid();
    ::close(master);
    // Opening it makes it the controlling terminal only because setsid left this process leading a
    // session that has none.
    int slave = ::open(slaveName.c_str(), O_RDWR);  // the controlling terminal
    if (slave < 0) ::_exit(126);
    termios mode{};
    ::tcgetattr(slave, &mode);
    if (raw) ::cfmakeraw(&mode);
    ::tcsetattr(slave, TCSANOW, &mode);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    if (slave > STDOUT_FILENO) ::close(slave);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    int errors = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors >= 0) ::dup2(errors, STDERR_FILENO);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::size_t step = 0;
  std::size_t searchFrom = 0;
  char buffer[4096];
  for (;;) {
    if (step < steps.size()) {
      std::size_t at = run.shown.find(steps[step].waitFor, searchFrom);
      if (at != std::string::npos) {
        // Searching resumes past the match, so one prompt cannot satisfy two steps: a 2-byte match
        // at 10 moves the search to 12.
        searchFrom = at + steps[step].waitFor.size();
        const std::string& keys = steps[step].type;
        if (::write(master, keys.data(), keys.size()) < 0) break;
        ++step;
        continue;
      }
    }
    if (std::chrono::steady_clock::now() > deadline) break;
    pollfd output{master, POLLIN, 0};
    // The 100 ms limit lets the deadline be checked even while the program is silent.
    if (::poll(&output, 1, 100) <= 0) continue;
    ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count <= 0) break;  // EIO: the program and all it started have ended
    run.shown.append(buffer, static_cast<std::size_t>(count));
  }
  int status = 0;
  if (::waitpid(child, &status, WNOHANG) != child) {
    // Either done a moment from now, or stuck waiting for a key.
    for (int i = 0; i < 100 && ::waitpid(child, &status, WNOHANG) != child; ++i) ::usleep(20000);
    // Once waitpid has reaped the child this probe fails, and the status is used below.
    if (::kill(child, 0) == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ::close(master);
      return run;
    }
  }
  ::close(master);
  // Death by signal is reported as a shell does: SIGTERM (15) gives 143.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace qz::testing
