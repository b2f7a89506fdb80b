// How a print run ends at its edges: a module ended by a signal, a preview
// that fails, two runs into one printed file, a description given with
// another client's base, and the private folders of runs that were killed.
// Each runs QZMAIN from a folder of programs of its own, where a module or
// QZVIEW can be a script that misbehaves on purpose.

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "modules/registry.h"
#include "platform/private_folder.h"
#include "platform/process.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing::ScratchClient;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder bin/ in the client's folder with QZMAIN, QZVIEW, error.msg and
// every module; each of `scripts` (name, text) takes the place of that
// program, the real one beside it as NAME.real.
void programsIn(const ScratchClient& client, const std::vector<std::pair<std::string, std::string>>& scripts = {}) {
  fs::create_directory(client.path("bin"));
  std::vector<std::string> names{"QZMAIN", "QZVIEW", "error.msg"};
  for (const RegisteredModule& row : registeredModules()) names.emplace_back(row.identity.name);
  for (const std::string& name : names) fs::copy_file(std::string(QZ_BIN_DIR) + "/" + name, client.path("bin/" + name));
  for (const auto& [name, text] : scripts) {
    fs::rename(client.path("bin/" + name), client.path("bin/" + name + ".real"));
    client.writeFile("bin/" + name, "#!/bin/sh\n" + text + "\n");
    ::chmod(client.path("bin/" + name).c_str(), 0755);
  }
}

struct Ended {
  int status;  // the exit status, or minus the signal that ended it
  std::string said;
};

// bin/QZMAIN with `arguments` in the client's folder, no terminal, $TMPDIR
// the folder's tmp/.
ProcessStart startRun(const ScratchClient& client, const std::vector<std::string>& arguments,
                      const std::string& said) {
  std::vector<std::string> argv{"QZMAIN"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  fs::create_directories(client.path("tmp"));
  return startProcess({.program = client.path("bin/QZMAIN"),
                       .argv = argv,
                       .environment = {{"TMPDIR", client.path("tmp")}},
                       .folder = client.folder(),
                       .input = Redirection::file("/dev/null"),
                       .output = Redirection::file(said),
                       .errors = Redirection::toOutput()});
}

Ended run(const ScratchClient& client, const std::vector<std::string>& arguments) {
  const std::string said = client.path("said.txt");
  const ProcessStart started = startRun(client, arguments, said);
  if (started.errorNumber != 0) return {-1, started.detail};
  const ProcessEnd end = waitProcess(started.pid);
  return {end.signalNumber ? -end.signalNumber : end.exitStatus, client.readFile("said.txt")};
}

// A module that dies by a signal counts as failed, whatever it said before:
// Ctrl-C (SIGINT) ends the whole run there; another signal only its module.
TEST(RunEndsTest, AModuleEndedByASignalFailsAndCtrlCStopsTheRunThere) {
  struct Case {
    const char* name;
    const char* module;  // the module that is a script
    const char* script;
    std::vector<const char*> said;
    std::vector<const char*> notSaid;
  };
  const Case cases[] = {
      {"ended by SIGINT",
       "QZP2210",
       "kill -INT $$",
       {"QZP2210: died (signal 2", "QZP3903: not run, the run was stopped",
        "QZMAIN: 2 modules: 0 printed, 0 with nothing to print, 2 did not end"},
       {"QZP3903: printed"}},
      {"printed, then killed",
       "QZP3903",
       "\"$0.real\"; kill -KILL $$",
       {"QZP3903: died (signal 9", "; QZP3903: printed, 1 page",
        "QZMAIN: 2 modules: 0 printed, 1 with nothing to print, 1 did not end"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    programsIn(client, {{c.module, c.script}});
    client.writeFile("moving.json", testing::sample("moving.json").dump());
    const Ended ran = run(client, {"print", "--client", "moving.json", "--device", "out.prn", "--modules", "QZP2210,QZP3903"});
    EXPECT_EQ(ran.status, 1) << ran.said;
    for (const char* part : c.said) EXPECT_TRUE(contains(ran.said, part)) << part << "\n" << ran.said;
    for (const char* part : c.notSaid) EXPECT_FALSE(contains(ran.said, part)) << part << "\n" << ran.said;
    if (std::string(c.module) == "QZP2210") {
      EXPECT_EQ(client.readFile("out.prn"), "") << "nothing after the module Ctrl-C ended";
    }
  }
}

TEST(RunEndsTest, APreviewThatFailsFailsTheRun) {
  ScratchClient client;
  programsIn(client, {{"QZVIEW", "echo 'QZVIEW: cannot draw this' >&2; exit 1"}});
  client.writeFile("moving.json", testing::sample("moving.json").dump());
  for (const char* device : {"out.prn", "SCRN:"}) {
    SCOPED_TRACE(device);
    const Ended ran = run(client, {"print", "--client", "moving.json", "--device", device, "--preview", "moving.pdf"});
    EXPECT_EQ(ran.status, 1) << ran.said;
    EXPECT_TRUE(contains(ran.said, "QZVIEW: cannot draw this")) << ran.said;
    EXPECT_FALSE(contains(ran.said, "preview in")) << ran.said;
  }
}

// Two runs from two folders into one file: the second waits for the first
// (and says so), so the file holds the second run whole and nothing else.
// The first run's module holds it until the second is seen waiting.
TEST(RunEndsTest, TwoRunsIntoOneDeviceFileDoNotMix) {
  for (const char* device : {"shared.prn", "LPT1:"}) {
    SCOPED_TRACE(device);
    ScratchClient client;
    programsIn(client, {{"QZP3903", "touch \"$HOLD.started\"; while [ ! -e \"$HOLD\" ]; do sleep 0.02; done; exec \"$0.real\""}});
    client.writeFile("devices.json", R"({"LPT1:": "shared.prn"})");
    for (const char* folder : {"first", "second"}) fs::create_directory(client.path(folder));
    client.writeFile("first/moving.json", testing::sample("moving.json").dump());
    client.writeFile("second/quill.json", testing::sample("quill.json").dump());
    ::setenv("QZDEVICES", client.path("devices.json").c_str(), 1);
    ::setenv("HOLD", client.path("go").c_str(), 1);  // the runs alone afterwards do not wait
    const std::string shared = client.path("shared.prn");
    const std::string target = std::string(device) == "LPT1:" ? "LPT1:" : shared;
    const ProcessStart first = startRun(
        client, {"print", "--client", "first/moving.json", "--device", target, "--modules", "QZP3903"},
        client.path("first.txt"));
    ASSERT_EQ(first.errorNumber, 0);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(client.path("go.started")) && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const ProcessStart second = startRun(
        client, {"print", "--client", "second/quill.json", "--device", target, "--modules", "QZP3903"},
        client.path("second.txt"));
    ASSERT_EQ(second.errorNumber, 0);
    while (!contains(client.readFile("second.txt"), "waiting") && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(contains(client.readFile("second.txt"), "QZMAIN: another run is printing into " + target))
        << client.readFile("second.txt");
    client.writeFile("go", "");
    EXPECT_EQ(waitProcess(first.pid).exitStatus, 0) << client.readFile("first.txt");
    EXPECT_EQ(waitProcess(second.pid).exitStatus, 0) << client.readFile("second.txt");
    const std::string both = client.readFile("shared.prn");
    // Each run as it prints alone: a file is emptied when a run starts, a
    // printer's spool file is added to.
    std::string alone[2];
    for (int which = 0; which < 2; ++which) {
      fs::remove(shared);
      const Ended ran = run(client, {"print", "--client", which == 0 ? "first/moving.json" : "second/quill.json",
                                   "--device", target, "--modules", "QZP3903"});
      ASSERT_EQ(ran.status, 0) << ran.said;
      alone[which] = client.readFile("shared.prn");
    }
    ASSERT_NE(alone[0], alone[1]);
    EXPECT_EQ(both, target == shared ? alone[1] : alone[0] + alone[1]);
    ::unsetenv("QZDEVICES");
  }
}

// A print command that never ends is stopped at the printer's bound with
// all it started, so a script that reads QZMAIN's output to its end is not
// held by what is left of it.
TEST(RunEndsTest, AStoppedPrintCommandLeavesNothingHoldingTheRunsOutput) {
  ScratchClient client;
  programsIn(client);
  client.writeFile("moving.json", testing::sample("moving.json").dump());
  client.writeFile("devices.json", R"({"LPT1:": "|sleep 1000 & sleep 1000"})");
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  fs::create_directories(client.path("tmp"));
  const ProcessStart started = startProcess(
      {.program = client.path("bin/QZMAIN"),
       .argv = {"QZMAIN", "print", "--client", "moving.json", "--device", "LPT1:", "--modules", "QZP3903"},
       .environment = {{"QZDEVICES", client.path("devices.json")}, {"TMPDIR", client.path("tmp")}},
       .folder = client.folder(),
       .input = Redirection::file("/dev/null"),
       .output = Redirection::descriptor(output[1]),
       .errors = Redirection::toOutput()});
  ::close(output[1]);
  ASSERT_EQ(started.errorNumber, 0) << started.detail;
  // Read to the end, as $(...) does: the end comes when the last writer
  // has gone.
  // A minute is far more than the bound; past it something still holds it.
  std::string said;
  char piece[4096];
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < limit) {
    pollfd readable{output[0], POLLIN, 0};
    if (::poll(&readable, 1, 100) <= 0) continue;
    const ssize_t n = ::read(output[0], piece, sizeof piece);
    if (n > 0) said.append(piece, static_cast<std::size_t>(n));
    ended = n == 0 || (n < 0 && errno != EINTR);
  }
  ::close(output[0]);
  EXPECT_TRUE(ended) << "something of the run still holds its output\n" << said;
  const ProcessEnd end = waitProcess(started.pid);
  EXPECT_EQ(end.exitStatus, 1) << said;
  EXPECT_TRUE(contains(said, "did not end within 10 s and was stopped")) << said;
}

// --base beside a description names where that client's files go; a base
// of another client's name is refused, saying what to give, before
// anything is written.
TEST(RunEndsTest, ADescriptionWithAnotherClientsBaseIsRefused) {
  ScratchClient client;
  programsIn(client);
  client.writeFile("moving.json", testing::sample("moving.json").dump());
  client.writeFile("quill.json", testing::sample("quill.json").dump());
  ASSERT_EQ(run(client, {"write", "moving.json"}).status, 0);
  const std::string before = client.readFile("MOVING.CLI");
  const Ended refused = run(client, {"print", "--client", "quill.json", "--base", "MOVING", "--device", "out.prn"});
  EXPECT_EQ(refused.status, 2) << refused.said;
  EXPECT_TRUE(contains(refused.said, "--client quill.json describes the client QUILL, but --base MOVING names "
                                     "the client MOVING"))
      << refused.said;
  EXPECT_TRUE(contains(refused.said, "give --client quill.json alone")) << refused.said;
  EXPECT_TRUE(contains(refused.said, "or --base MOVING alone")) << refused.said;
  EXPECT_EQ(client.readFile("MOVING.CLI"), before);
  EXPECT_FALSE(fs::exists(client.path("QUILL.CLI")));
  EXPECT_FALSE(fs::exists(client.path("out.prn")));
  // Its own name, in another folder or letter case, is where its files go.
  fs::create_directory(client.path("kept"));
  EXPECT_EQ(run(client, {"print", "--client", "quill.json", "--base", "kept/quill", "--device", "out.prn"}).status, 0);
  EXPECT_TRUE(fs::exists(client.path("kept/quill.CLI")));
}

// What a killed run leaves in $TMPDIR (its state file holds the client's
// names) goes when the next run starts; a folder whose owner lives, and
// one that is no run's, stay.
TEST(RunEndsTest, TheNextRunRemovesTheFoldersOfKilledRunsOnly) {
  ScratchClient client;
  programsIn(client, {{"QZP3903", "echo $$ >module.pid; exec sleep 600"}});
  client.writeFile("moving.json", testing::sample("moving.json").dump());
  const ProcessStart killed = startRun(client, {"print", "--client", "moving.json", "--device", "out.prn",
                                                "--modules", "QZP3903"}, client.path("killed.txt"));
  ASSERT_EQ(killed.errorNumber, 0);
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto runFolders = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(client.path("tmp")))
      if (fs::exists(entry.path() / "state.json")) names.push_back(entry.path().filename().string());
    return names;
  };
  while (client.readFile("module.pid").empty() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const pid_t module = std::stoi(client.readFile("module.pid"));
  ::kill(killed.pid, SIGKILL);
  waitProcess(killed.pid);
  const std::vector<std::string> left = runFolders();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(contains(client.readFile("tmp/" + left[0] + "/state.json"), "MOVING"));
  ::kill(module, SIGKILL);  // the module it was running

  // A folder held by a living owner, and folders that are no run's.
  OwnedFolder living(client.path("tmp"), kRunFolderPrefix);
  ASSERT_EQ(living.made().errorNumber, 0) << living.made().detail;
  client.writeFile(living.path().substr(client.folder().size() + 1) + "/state.json", "{}");
  fs::create_directory(client.path("tmp/qzmain-run.mine00"));
  client.writeFile("tmp/qzmain-run.mine00/notes", "a user's own folder of that name, without the mark");
  fs::create_directory(client.path("tmp/qzmain-run.longer-than-a-made-name"));
  client.writeFile("tmp/qzmain-run.longer-than-a-made-name/.owner", "1\n");
  fs::create_directory(client.path("outside"));
  client.writeFile("outside/kept", "x");
  fs::create_directory_symlink(client.path("outside"), client.path("tmp/qzmain-run.linked"));

  const Ended next = run(client, {"print", "--client", "moving.json", "--device", "/dev/null", "--modules", "QZP2210"});
  EXPECT_EQ(next.status, 0) << next.said;
  EXPECT_FALSE(fs::exists(client.path("tmp/" + left[0])));
  EXPECT_TRUE(fs::exists(living.path() + "/state.json"));
  EXPECT_TRUE(fs::exists(client.path("tmp/qzmain-run.mine00/notes")));
  EXPECT_TRUE(fs::exists(client.path("tmp/qzmain-run.longer-than-a-made-name/.owner")));
  EXPECT_TRUE(fs::exists(client.path("outside/kept")));
}

}  // namespace
}  // namespace qz
