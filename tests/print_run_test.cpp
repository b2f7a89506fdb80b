// Print runs side by side in one folder, and a run that is stopped: each
// run has its hand-off to itself, and a stopped run stops its module, says
// what printed and what did not, and leaves nothing behind.

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "modules/registry.h"

#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing::ScratchClient;

// A shell command run in the client's folder, with no terminal; its exit
// status.
int shellIn(const ScratchClient& client, const std::string& command) {
  const std::string line = "cd '" + client.folder() + "' && { " + command + "; } </dev/null";
  const int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kQzmain = std::string("'") + QZ_BIN_DIR + "/QZMAIN'";

// What a client's whole run prints when it runs alone.
std::string printedAlone(const std::string& sample) {
  ScratchClient alone;
  alone.writeFile(sample, testing::sample(sample).dump());
  EXPECT_EQ(shellIn(alone, kQzmain + " print --client " + sample + " --device out.prn 2>/dev/null"), 0);
  return alone.readFile("out.prn");
}

TEST(PrintRunTest, RunsSideBySideInOneFolderPrintWhatTheyPrintAlone) {
  const std::string quill = printedAlone("quill.json");
  const std::string moving = printedAlone("moving.json");
  ASSERT_NE(quill, "");
  ASSERT_NE(moving, "");
  for (int attempt = 0; attempt < 3; ++attempt) {
    SCOPED_TRACE(attempt);
    ScratchClient client;
    client.writeFile("quill.json", testing::sample("quill.json").dump());
    client.writeFile("moving.json", testing::sample("moving.json").dump());
    // Two clients, and the same client twice, all at once.
    ASSERT_EQ(shellIn(client, kQzmain + " print --client quill.json --device a.prn 2>a.log & " +
                                  kQzmain + " print --client moving.json --device b.prn 2>b.log & " +
                                  kQzmain + " print --client quill.json --device c.prn 2>c.log & " +
                                  "wait"),
              0);
    EXPECT_EQ(client.readFile("a.prn"), quill) << client.readFile("a.log");
    EXPECT_EQ(client.readFile("b.prn"), moving) << client.readFile("b.log");
    EXPECT_EQ(client.readFile("c.prn"), quill) << client.readFile("c.log");
    EXPECT_FALSE(fs::exists(client.path("qzstate.json")));
  }
}

TEST(PrintRunTest, AStoppedRunStopsItsModuleAndLeavesNothingToResume) {
  struct Case {
    const char* signal;
    int status;
  };
  for (const Case& c : {Case{"TERM", 143}, Case{"HUP", 129}}) {
    SCOPED_TRACE(c.signal);
    ScratchClient client;
    // Programs beside QZMAIN: a module that takes its time.
    fs::create_directory(client.path("bin"));
    fs::create_directory(client.path("tmp"));
    for (const char* name : {"QZMAIN", "QZP3903", "error.msg"})
      fs::copy_file(std::string(QZ_BIN_DIR) + "/" + name, client.path("bin/") + name);
    client.writeFile("bin/QZP2210", "#!/bin/sh\nexec sleep 30\n");
    ::chmod(client.path("bin/QZP2210").c_str(), 0755);
    client.writeFile("moving.json", testing::sample("moving.json").dump());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(shellIn(client,
                      std::string("TMPDIR=\"$PWD/tmp\" bin/QZMAIN print --client moving.json --device out.prn "
                                  "--modules QZP2210,QZP3903 2>errors.txt & run=$!; sleep 1; kill -") +
                          c.signal + " $run; wait $run; echo $? >status.txt"),
              0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    const std::string errors = client.readFile("errors.txt");
    EXPECT_EQ(client.readFile("status.txt"), std::to_string(c.status) + "\n") << errors;
    EXPECT_NE(errors.find("QZP2210: died (signal"), std::string::npos) << errors;
    EXPECT_NE(errors.find("QZP3903: not run, the run was stopped"), std::string::npos) << errors;
    EXPECT_NE(errors.find("QZMAIN: 2 modules: 0 printed, 0 with nothing to print, 2 did not end"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(fs::is_empty(client.path("tmp"))) << "the run's folder is gone";
    EXPECT_FALSE(fs::exists(client.path("qzstate.json")));
    // A bare QZMAIN in the folder finds no run to go on with.
    EXPECT_EQ(shellIn(client, "bin/QZMAIN 2>/dev/null"), 2);
  }
}

// QZMAIN starting each module hands every module the very state the
// package's chain would hand it. Each module is wrapped by a script that
// keeps the state it is given, then becomes the module.
TEST(PrintRunTest, EachModuleGetsTheStateTheChainWouldHandIt) {
  for (const char* sample : {"household.json", "wages.json", "notes.json", "tips.json"}) {
    SCOPED_TRACE(sample);
    std::map<std::string, std::string> printed, handed;
    for (const std::string handOff : {"", " --chain"}) {
      ScratchClient client;
      fs::create_directory(client.path("bin"));
      fs::create_directory(client.path("states"));
      for (const char* name : {"QZMAIN", "error.msg"})
        fs::copy_file(std::string(QZ_BIN_DIR) + "/" + name, client.path("bin/") + name);
      for (const RegisteredModule& row : registeredModules()) {
        const std::string name(row.identity.name);
        fs::copy_file(std::string(QZ_BIN_DIR) + "/" + name, client.path("bin/") + name + ".real");
        client.writeFile("bin/" + name, "#!/bin/sh\ncp \"${QZSTATE:-qzstate.json}\" \"" +
                                            client.path("states/") + name + ".json\"\nexec \"$0.real\"\n");
        ::chmod(client.path("bin/" + name).c_str(), 0755);
      }
      client.writeFile(sample, testing::sample(sample).dump());
      EXPECT_EQ(shellIn(client, "bin/QZMAIN print --client " + std::string(sample) +
                                    " --device out.prn" + handOff + " 2>errors.txt"),
                0)
          << client.readFile("errors.txt");
      printed[handOff] = client.readFile("out.prn");
      std::string states;
      for (const RegisteredModule& row : registeredModules()) {
        const std::string name(row.identity.name);
        // A form with nothing of the client's is not started, either way.
        if (!fs::exists(client.path("states/" + name + ".json"))) continue;
        nlohmann::json state = nlohmann::json::parse(client.readFile("states/" + name + ".json"));
        // What differs by design: who starts the next, and QZMAIN's own keys.
        state.erase("returnModule");
        for (const char* key : {"qzmainQueue", "qzmainSummary", "qzmainRunning", "qzmainWatched"})
          state.erase(key);
        states += name + " " + state.dump() + "\n";
      }
      handed[handOff] = states;
    }
    EXPECT_EQ(printed[""], printed[" --chain"]);
    EXPECT_EQ(handed[""], handed[" --chain"]);
  }
}

// The chain's queue comes from a state file, which is data from others:
// only modules of the system are started from it.
TEST(PrintRunTest, TheChainStartsOnlyModulesFromItsQueue) {
  ScratchClient client;
  client.writeFile("qzstate.json", R"({"clientBaseName": "NOBODY", "outputDevice": "out.prn",
                                       "qzmainQueue": ["QZVIEW", "../QZMAIN", "qzp2210", 7]})");
  const int status = shellIn(client, "QZSTATE=qzstate.json " + kQzmain + " 2>errors.txt");
  const std::string errors = client.readFile("errors.txt");
  EXPECT_EQ(status, 1) << errors;
  for (const char* named : {"\"QZVIEW\"", "\"../QZMAIN\"", "\"qzp2210\"", "\"7\""})
    EXPECT_NE(errors.find(std::string("the queue names ") + named + ", which is not a module"),
              std::string::npos)
        << named << "\n" << errors;
  EXPECT_FALSE(fs::exists(client.path("out.prn")));
}

}  // namespace
}  // namespace qz
