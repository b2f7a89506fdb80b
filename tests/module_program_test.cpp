// What every module program does at its edges, run as a program: its
// arguments, a folder without a state file, screen output whose reader has
// gone, a print command that fails, an unusable device table, and the
// run-time box on a real terminal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "modules/registry.h"
#include "state/shared_state.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"
#include "tests/support/terminal_run.h"

namespace qz {
namespace {

using namespace testing;


struct ProgramRun {
  int exitStatus = -1;
  std::string output;
  std::string errors;
};

// Runs a program in the client's folder with the arguments given (a shell
// text), standard output into output.txt.
ProgramRun runProgram(const ScratchClient& client, const std::string& program, const std::string& arguments,
                      const std::string& environment = "QZSTATE=") {
  std::string command = "cd '" + client.folder() + "' && env " + environment + " '" + QZ_BIN_DIR + "/" +
                        program + "' " + arguments + " </dev/null >output.txt 2>stderr.txt";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, client.readFile("output.txt"),
          client.readFile("stderr.txt")};
}

TEST(ModuleProgramTest, HelpTellsWhatTheProgramDoesAndTouchesNothing) {
  const std::map<std::string, std::string> titles = {
      {"QZP2210", "Form 2210, underpayment of estimated tax"},
      {"QZPNOTE", "the client's notepad, in pages of 63 lines"},
      {"QZP1040Z", "Form 1040EZ, the return for single filers with no dependents"}};
  for (const RegisteredModule& row : registeredModules()) {
    const std::string program(row.identity.name);
    SCOPED_TRACE(program);
    ScratchClient client;
    client.write(sample("quill.json"));
    // A state that would print, were the module run.
    const std::string stateText = serializeSharedState(client.state());
    client.writeFile("qzstate.json", stateText);
    ProgramRun run = runProgram(client, program, "--help");
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.output.rfind(std::string(program) + " - ", 0), 0u) << run.output;
    if (titles.contains(program)) {
      EXPECT_NE(run.output.find(titles.at(program) + "\n"), std::string::npos) << run.output;
    }
    for (const char* named : {"QZSTATE", "QZDEVICES", "<base>.FOR", "error.msg", "Exit statuses",
                              "  64 ", "  141 "})
      EXPECT_NE(run.output.find(named), std::string::npos) << named;
    EXPECT_FALSE(std::filesystem::exists(client.path("out.prn")));
    EXPECT_EQ(client.readFile("qzstate.json"), stateText);
  }
}

TEST(ModuleProgramTest, AnyOtherArgumentIsAUsageError) {
  ScratchClient client;
  client.write(sample("quill.json"));
  const std::string stateText = serializeSharedState(client.state());
  client.writeFile("qzstate.json", stateText);
  for (const char* arguments : {"--bogus", "qzstate.json", "--help --help", "-h"}) {
    SCOPED_TRACE(arguments);
    ProgramRun run = runProgram(client, "QZP2210", arguments);
    EXPECT_EQ(run.exitStatus, 64);
    EXPECT_EQ(run.output, "");
    EXPECT_NE(run.errors.find("QZP2210: unknown argument"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(client.path("out.prn")));
    EXPECT_EQ(client.readFile("qzstate.json"), stateText);
  }
}

TEST(ModuleProgramTest, AFolderWithoutAStateFileIsToldHowToMakeOne) {
  ScratchClient client;
  for (const char* program : {"QZP2210", "QZPNOTE"}) {
    SCOPED_TRACE(program);
    ProgramRun run = runProgram(client, program, "");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.errors, std::string(program) +
                              ": no state file qzstate.json here (or set QZSTATE); QZMAIN print writes one\n");
    EXPECT_FALSE(std::filesystem::exists(client.path("qzstate.json")));
  }
  ProgramRun named = runProgram(client, "QZP2210", "", "QZSTATE=run/state.json");
  EXPECT_EQ(named.exitStatus, 2);
  EXPECT_NE(named.errors.find("no state file run/state.json (named by QZSTATE)"), std::string::npos)
      << named.errors;
}

// A state file from someone else that would crash or hold a module (deep
// nesting in a key of the main module's, a pipe, a file too large) is
// refused with a message and exit 2, and left as it was.
TEST(ModuleProgramTest, AStateFileThatIsDeepLargeOrNoFileIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const ScratchClient&)> make;
    const char* message;
  };
  const Case cases[] = {
      {"50,000 levels of nesting",
       [](const ScratchClient& c) {
         c.writeFile("qzstate.json", "{\"deep\": " + std::string(50000, '[') + std::string(50000, ']') + "}");
       },
       "QZP2210: state file qzstate.json: nests more than 64 levels deep, at byte 73\n"},
      {"a pipe", [](const ScratchClient& c) { ::mkfifo(c.path("qzstate.json").c_str(), 0600); },
       "QZP2210: state file qzstate.json is not a regular file\n"},
      {"more than 16 MiB",
       [](const ScratchClient& c) {
         c.writeFile("qzstate.json", "{}");
         std::filesystem::resize_file(c.path("qzstate.json"), (16 << 20) + 1);
       },
       "QZP2210: state file qzstate.json is larger than such a file can be (16777217 bytes, at most 16777216)\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    test.make(client);
    const bool regular = std::filesystem::is_regular_file(client.path("qzstate.json"));
    const std::string before = regular ? client.readFile("qzstate.json") : "";
    ProgramRun run = runProgram(client, "QZP2210", "", "QZSTATE=qzstate.json");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.errors, test.message);
    EXPECT_TRUE(run.output.empty());
    if (regular) {
      EXPECT_EQ(client.readFile("qzstate.json"), before);
    }
  }
}

// Client text that holds terminal controls is shown on the screen as the
// code page's pictures, never sent as escape sequences; a printer file gets
// every byte as it was.
TEST(ModuleProgramTest, ControlBytesOfClientTextNeverDriveTheTerminal) {
  ScratchClient client;
  client.write(sample("quill.json"));
  SharedState state = client.state();
  state.returnNames = std::string("\x1b[2J\x1b]0;owned\x07") + '\0' + "\x7f\x01Q";
  state.outputDevice = "SCRN:";
  client.writeFile("qzstate.json", serializeSharedState(state));
  ProgramRun screen = runProgram(client, "QZP2210", "", "QZSTATE=qzstate.json");
  EXPECT_EQ(screen.exitStatus, 0) << screen.errors;
  EXPECT_NE(screen.output.find("←[2J←]0;owned•⌂☺Q"), std::string::npos);
  for (char control = 0; control < 0x20; ++control) {
    if (control != '\r' && control != '\n' && control != '\f' && control != '\t') {
      EXPECT_EQ(screen.output.find(control), std::string::npos) << static_cast<int>(control);
    }
  }
  EXPECT_EQ(screen.output.find('\x7f'), std::string::npos);

  state.outputDevice = "out.prn";
  ModuleResult printer = client.run("QZP2210", state);
  EXPECT_EQ(printer.exitStatus, 0) << printer.errors;
  EXPECT_NE(printer.printed.find(state.returnNames), std::string::npos);
}

TEST(ModuleProgramTest, ScreenOutputWhoseReaderHasGoneEndsTheModuleQuietly) {
  ScratchClient client;
  client.write(sample("election.json"));
  SharedState state = client.state();
  state.outputDevice = "SCRN:";
  // Were it started, this name would be reported three times.
  state.returnModule = "NOSUCHMODULE";
  client.writeFile("qzstate.json", serializeSharedState(state));

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeFds[0]);  // the reader has gone before the first line
    ::dup2(pipeFds[1], STDOUT_FILENO);
    int nothing = ::open("/dev/null", O_RDONLY);
    ::dup2(nothing, STDIN_FILENO);
    if (::chdir(client.folder().c_str()) != 0) ::_exit(126);
    int errors = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(errors, STDERR_FILENO);
    ::setenv("QZSTATE", "qzstate.json", 1);
    const std::string program = std::string(QZ_BIN_DIR) + "/QZP8814";
    ::execl(program.c_str(), "QZP8814", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 141);
  EXPECT_EQ(client.readFile("stderr.txt"), "");  // no prompt, no report

  SharedState after = parseSharedState(client.readFile("qzstate.json"), "qzstate.json");
  EXPECT_EQ(after.moduleName, "QZP8814");
  EXPECT_EQ(after.returnModule, "NOSUCHMODULE");
  nlohmann::json outcome = nlohmann::json::parse(after.otherKeys.at(kModuleOutcomeKey));
  EXPECT_EQ(outcome["readerGone"], true);
  EXPECT_FALSE(outcome.contains("report"));
  EXPECT_EQ(outcome["pages"], 0);
}

TEST(ModuleProgramTest, APrintCommandThatFailsIsReportedOnce) {
  struct Case {
    const char* command;
    const char* detail;
  };
  const Case cases[] = {
      {"|cat >/dev/null; exit 7", "exited with status 7"},
      {"|cat >/dev/null; kill -KILL $$", "ended by signal 9"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.command);
    ScratchClient client;
    client.write(sample("quill.json"));
    client.writeFile("devices.json", nlohmann::json{{"LPT1:", test.command}}.dump());
    SharedState state = client.state();
    state.outputDevice = "LPT1:";
    ModuleResult result =
        client.runWithStateText("QZP2210", serializeSharedState(state), "QZDEVICES=devices.json");
    EXPECT_EQ(result.exitStatus, 1);
    const std::string line = reportLine("QZP2210", 25, 0, "Device fault");
    ASSERT_NE(result.errors.find(line), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find(line), result.errors.rfind(line)) << result.errors;
    EXPECT_NE(result.errors.find(test.detail), std::string::npos) << result.errors;
    nlohmann::json outcome = nlohmann::json::parse(result.state.otherKeys.at(kModuleOutcomeKey));
    EXPECT_EQ(outcome["report"]["error"], 25);
    EXPECT_EQ(outcome["pages"], 2);  // what was sent stays counted
  }
}

// A module whose state cannot be written back (here: no file may grow, as
// on a full disk) says so and exits 4, the state file as it was; the same
// module whose returnModule cannot be started exits 3.
TEST(ModuleProgramTest, AStateThatCannotBeWrittenBackIsItsOwnExitStatus) {
  ScratchClient client;
  client.write(sample("quill.json"));
  SharedState state = client.state();
  state.outputDevice = "SCRN:";
  state.returnModule = "QZPW2";
  const std::string stateText = serializeSharedState(state);
  client.writeFile("qzstate.json", stateText);
  const std::string command = "cd '" + client.folder() +
                              "' && QZSTATE=qzstate.json sh -c \"trap '' XFSZ; ulimit -f 0; exec '" +
                              QZ_BIN_DIR + "/QZP2210'\" </dev/null 2>&1 >/dev/null";
  FILE* run = ::popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string errors;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, run)) > 0;) errors.append(buffer, n);
  const int status = ::pclose(run);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4) << errors;
  EXPECT_NE(errors.find("QZP2210: the state could not be written back to qzstate.json\n"), std::string::npos)
      << errors;
  EXPECT_NE(errors.find("cannot write state file qzstate.json"), std::string::npos) << errors;
  EXPECT_EQ(client.readFile("qzstate.json"), stateText);
  EXPECT_EQ(errors.find("QZPW2"), std::string::npos) << errors;  // nothing started

  state.returnModule = "NOSUCHMODULE";
  EXPECT_EQ(client.run("QZP2210", state).exitStatus, 3);
}

// A chain that comes back to a module it has already run ends in a report
// instead of starting it again; QZMAIN, the hub, may be started any number
// of times, and a new chain begins there.
TEST(ModuleProgramTest, AChainThatComesBackToAModuleItRanEndsInAReport) {
  struct Case {
    const char* name;
    const char* returnModule;
    const char* chainBefore;  // moduleChain in the state given, "" for none
    const char* reporter;     // the module that finds the loop
    const char* loop;         // the detail's chain
  };
  const Case cases[] = {
      {"a module naming itself", "QZP2210", "", "QZP2210", "QZP2210 -> QZP2210"},
      {"one run earlier in the chain, in another letter case", "qzp3903", R"(["QZP3903"])", "QZP2210",
       "QZP3903 -> QZP2210 -> qzp3903"},
      // QZP3903, started by QZP2210, finds itself in returnModule.
      {"two modules started one by the other", "QZP3903", "", "QZP3903", "QZP2210 -> QZP3903 -> QZP3903"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    client.write(sample("quill.json"));
    SharedState state = client.state();
    state.returnModule = test.returnModule;
    if (*test.chainBefore) state.otherKeys[kModuleChainKey] = test.chainBefore;
    ModuleResult result = client.run("QZP2210", state);
    EXPECT_EQ(result.exitStatus, 3);
    const std::string line = reportLine(test.reporter, 5, 0, "Illegal function call");
    ASSERT_NE(result.errors.find(line), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find(line), result.errors.rfind(line)) << result.errors;  // once: nothing started again
    EXPECT_NE(result.errors.find(test.loop), std::string::npos) << result.errors;
    EXPECT_EQ(result.state.moduleName, test.reporter);
    const nlohmann::json outcome = nlohmann::json::parse(result.state.otherKeys.at(kModuleOutcomeKey));
    EXPECT_EQ(outcome["report"]["error"], 5);
    EXPECT_EQ(result.state.otherKeys.count(kModuleChainKey), 0u);  // the chain has ended
  }

  // To QZMAIN, though the chain has run it and this module: started, no
  // loop; QZMAIN (here at the end of a run's queue) begins a new chain.
  ScratchClient client;
  client.write(sample("quill.json"));
  SharedState state = client.state();
  state.returnModule = "QZMAIN";
  state.otherKeys[kModuleChainKey] = R"(["QZP2210"])";
  state.otherKeys["qzmainQueue"] = "[]";
  ModuleResult toMain = client.run("QZP2210", state);
  EXPECT_EQ(toMain.exitStatus, 0) << toMain.errors;
  EXPECT_EQ(toMain.errors.find("error 5"), std::string::npos) << toMain.errors;
  EXPECT_EQ(toMain.state.moduleName, "QZP2210");
  EXPECT_EQ(toMain.state.otherKeys.count(kModuleChainKey), 0u);
}

// An outputDevice that is one of the run's own files, by any name, case or
// link, is refused with a report before anything is written to it.
TEST(ModuleProgramTest, AnOutputDeviceThatIsAFileOfTheRunIsRefused) {
  for (const char* device : {"CLIENT.CLI", "client.for", "CLIENT.NOT", "./QZSTATE.json", "link.prn", "hard.prn"}) {
    SCOPED_TRACE(device);
    ScratchClient client;
    client.write(sample("quill.json"));
    std::filesystem::create_symlink("CLIENT.CLI", client.path("link.prn"));
    std::filesystem::create_hard_link(client.path("CLIENT.FOR"), client.path("hard.prn"));
    const std::string directory = client.readFile("CLIENT.FOR");
    const std::string returnData = client.readFile("CLIENT.CLI");
    const std::string notepad = client.readFile("CLIENT.Not");
    SharedState state = client.state();
    state.outputDevice = device;
    ModuleResult result = client.run("QZP2210", state);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find(reportLine("QZP2210", 75, 0, "Path/File access error")), std::string::npos)
        << result.errors;
    EXPECT_NE(result.errors.find(std::string("output device ") + device + " is the run's own file"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(client.readFile("CLIENT.FOR"), directory);
    EXPECT_EQ(client.readFile("CLIENT.CLI"), returnData);
    EXPECT_EQ(client.readFile("CLIENT.Not"), notepad);
    EXPECT_EQ(result.state.moduleName, "QZP2210");  // the state is whole
  }
}

TEST(ModuleProgramTest, AnUnusableDeviceTableIsReportedAsSuch) {
  ScratchClient client;
  client.write(sample("quill.json"));
  client.writeFile("devices.json", R"({"LPT1:": "out.prn")");
  SharedState state = client.state();
  state.outputDevice = "LPT1:";
  ModuleResult result =
      client.runWithStateText("QZP2210", serializeSharedState(state), "QZDEVICES=devices.json");
  EXPECT_NE(result.errors.find(reportLine("QZP2210", 68, 0, "Device unavailable") +
                               ": device table devices.json is unusable: [json.exception.parse_error"),
            std::string::npos)
      << result.errors;
}

// On a terminal the box is drawn on the alternate screen; keys typed while
// it waits are not echoed over it; the user's screen is back afterwards.
TEST(ModuleProgramTest, TheBoxOnATerminalTakesTheAlternateScreenAndEchoesNothing) {
  ScratchClient client;
  client.write(sample("quill.json"));
  SharedState state = client.state();
  state.outputDevice = "LPT9:";  // no such printer: the report follows at once
  client.writeFile("qzstate.json", serializeSharedState(state));
  client.writeFile("devices.json", "{}");
  const std::string label = "Press Return To Continue...";
  TerminalRun run = runOnTerminal(client.folder(),
                                  "env QZSTATE=qzstate.json QZDEVICES=devices.json '" QZ_BIN_DIR "/QZP2210'",
                                  {{label, "xyz\x1b"}, {"", "\r"}}, false);
  ASSERT_EQ(run.exitStatus, 1) << run.shown;
  const std::size_t enter = run.shown.find("\x1b[?1049h");
  const std::size_t box = run.shown.find("Device unavailable In QZP2210");
  const std::size_t leave = run.shown.find("\x1b[?1049l");
  ASSERT_NE(enter, std::string::npos) << run.shown;
  ASSERT_NE(box, std::string::npos) << run.shown;
  ASSERT_NE(leave, std::string::npos) << run.shown;
  EXPECT_LT(enter, box);
  EXPECT_LT(box, leave);
  const std::string afterLabel = run.shown.substr(run.shown.find(label) + label.size());
  for (const char* echoed : {"xyz", "^[", "\x1b\r"}) EXPECT_EQ(afterLabel.find(echoed), std::string::npos) << echoed;
  EXPECT_EQ(client.readFile("stderr.txt"), "");
}

}  // namespace
}  // namespace qz
