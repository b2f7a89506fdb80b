#include "platform/process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/error_numbers.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

ProcessLaunch shell(const std::string& script) { return {.program = "/bin/sh", .argv = {"sh", "-c", script}}; }

// Each way a program can end, as the caller is told.
TEST(ProcessTest, NamesHowTheProgramEnded) {
  ScratchClient scratch;
  scratch.writeFile("in.txt", "given\n");
  struct Case {
    const char* name;
    ProcessLaunch launch;
    int exitStatus;
    int signalNumber;
    const char* endText;
  };
  const Case cases[] = {
      {"exits 0", shell("exit 0"), 0, 0, "exited with status 0"},
      {"exits 3", shell("exit 3"), 3, 0, "exited with status 3"},
      {"killed by a signal", shell("kill -9 $$"), 0, SIGKILL, "was ended by signal 9"},
      {"stdin given",
       {.program = "/bin/sh",
        .argv = {"sh", "-c", "read line && test \"$line\" = given && exit 4"},
        .input = Redirection::file(scratch.path("in.txt"))},
       4, 0, "exited with status 4"},
      {"environment added, folder set",
       {.program = "/bin/sh",
        .argv = {"sh", "-c", "test \"$QZTEST\" = one && test \"$(pwd -P)\" = \"$(cd " + scratch.folder() +
                                 " && pwd -P)\" && exit 5"},
        .environment = {{"QZTEST", "one"}},
        .folder = scratch.folder()},
       5, 0, "exited with status 5"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ProcessStart started = startProcess(test.launch);
    ASSERT_EQ(started.errorNumber, 0) << started.detail;
    ProcessEnd end = waitProcess(started.pid);
    EXPECT_EQ(end.errorNumber, 0) << end.detail;
    EXPECT_EQ(end.pid, started.pid);
    EXPECT_EQ(end.exitStatus, test.exitStatus);
    EXPECT_EQ(end.signalNumber, test.signalNumber);
    EXPECT_EQ(endText(end), test.endText);
    EXPECT_EQ(end.succeeded(), test.exitStatus == 0 && test.signalNumber == 0);
  }
}

// A program that cannot be started is the start's failure, with errno,
// not an exit status of a child.
TEST(ProcessTest, AStartThatFailsSaysWhyAndLeavesNoChild) {
  ScratchClient scratch;
  struct Case {
    const char* name;
    ProcessLaunch launch;
    int osError;
  };
  const Case cases[] = {
      {"program missing", {.program = scratch.path("NOSUCH")}, ENOENT},
      // .input given although it is the default: without it g++ 12 at -O3
      // warns, falsely, that it may be used uninitialized.
      {"output into a missing folder",
       {.program = "/bin/true",
        .input = Redirection::inherited(),
        .output = Redirection::file(scratch.path("no/such/out.log"))},
       ENOENT},
      {"folder missing", {.program = "/bin/true", .folder = scratch.path("none")}, ENOENT},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ProcessStart started = startProcess(test.launch);
    EXPECT_EQ(started.osError, test.osError);
    EXPECT_EQ(started.errorNumber, err::kFileNotFound);
    EXPECT_EQ(started.pid, -1);
    EXPECT_NE(started.detail.find("cannot start " + test.launch.program), std::string::npos) << started.detail;
  }
}

// Standard output and error into one log, in the order written; the one
// that ends first is the one waitAnyProcess names.
TEST(ProcessTest, OutputAndErrorsShareOneFileAndAnyChildIsWaitedFor) {
  ScratchClient scratch;
  ProcessLaunch logged = shell("echo one; echo two >&2; echo three");
  logged.output = Redirection::file(scratch.path("log"));
  logged.errors = Redirection::toOutput();
  ProcessStart slow = startProcess(shell("sleep 0.3"));
  ProcessStart fast = startProcess(logged);
  ASSERT_EQ(slow.errorNumber, 0);
  ASSERT_EQ(fast.errorNumber, 0);
  ProcessEnd first = waitAnyProcess();
  ProcessEnd second = waitAnyProcess();
  EXPECT_EQ(first.pid, fast.pid);
  EXPECT_EQ(second.pid, slow.pid);
  EXPECT_EQ(scratch.readFile("log"), "one\ntwo\nthree\n");
}

// While the guard lives, Ctrl-C passes this process by and ends the
// program started meanwhile, as it would have ended this process.
TEST(ProcessTest, InterruptsReachTheChildNotTheWaitingProcess) {
  // As a process started from a terminal has it (a test run in the
  // background may have it ignored).
  struct sigaction byDefault{}, before{};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(SIGINT, &byDefault, &before);
  ProcessEnd end;
  {
    const InterruptsForChildren interrupts;
    ASSERT_EQ(::raise(SIGINT), 0);  // ignored here
    ProcessStart started = startProcess(shell("kill -INT $$; exit 0"));
    ASSERT_EQ(started.errorNumber, 0);
    end = waitProcess(started.pid);
  }
  EXPECT_EQ(end.signalNumber, SIGINT);
  // Afterwards a child gets SIGINT as this process has it again.
  ProcessStart after = startProcess(shell("kill -INT $$; exit 0"));
  ASSERT_EQ(after.errorNumber, 0);
  EXPECT_EQ(waitProcess(after.pid).signalNumber, SIGINT);
  ::sigaction(SIGINT, &before, nullptr);
}

// A program leading its own group is stopped with all it started by one
// signal to the group, and the group is seen to be gone once its orphan is
// too (in a child process of the test, which adopts the orphans).
TEST(ProcessTest, AProgramsOwnGroupIsStoppedWholeAndSeenGone) {
  ScratchClient scratch;
  auto scenario = [&scratch] {
    adoptOrphans();
    ProcessLaunch launch = shell("sleep 30 & echo $! >sleeper; wait");
    launch.folder = scratch.folder();
    launch.ownProcessGroup = true;
    const ProcessStart started = startProcess(launch);
    if (started.errorNumber != 0) std::exit(10);
    std::string sleeper;
    for (int tries = 0; tries < 500 && sleeper.find('\n') == std::string::npos; ++tries) {
      ::usleep(10000);
      sleeper = scratch.readFile("sleeper");
    }
    if (processGroupGone(started.pid)) std::exit(11);
    if (::kill(-started.pid, SIGTERM) != 0) std::exit(12);
    if (waitProcess(started.pid).signalNumber != SIGTERM) std::exit(13);
    for (int tries = 0; tries < 500 && !processGroupGone(started.pid); ++tries) ::usleep(10000);
    if (!processGroupGone(started.pid)) std::exit(14);
    if (::kill(std::stoi(sleeper), 0) == 0 || errno != ESRCH) std::exit(15);
    std::exit(0);
  };
  EXPECT_EXIT(scenario(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qz
