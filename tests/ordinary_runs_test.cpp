// An ordinary run throws no exception, in QZMAIN or in any module it
// starts: a client without a notepad, a form with nothing to print, a
// description without its optional parts are answers, not failures. The
// throw-checking copies of the programs (tests/throwcheck/) write every
// throw into the file QZ_THROW_LOG names; here it must stay empty, while a
// run that does fail shows that the copies see throws at all.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using testing::ScratchClient;

const std::string kThrowCheckFolder = std::string(QZ_BIN_DIR) + "/../throwcheck";

struct LoggedRun {
  int status;
  std::string throws;  // one line a throw: "PROGRAM TYPE"
  std::string errors;
};

// The throw-checking QZMAIN run in the client's folder with the arguments
// as a shell would split them; it starts the throw-checking modules.
LoggedRun runLogged(const ScratchClient& client, const std::string& arguments,
                    const std::string& environment = "") {
  const std::string command = "cd '" + client.folder() + "' && rm -f throws.log && " + environment +
                              " QZ_THROW_LOG='" +
                              client.path("throws.log") + "' '" + kThrowCheckFolder + "/QZMAIN' " +
                              arguments + " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testing::bytesOf(client.path("throws.log")),
          client.readFile("stderr.txt")};
}

// Every sample, printed into a file, on the screen and through the chain:
// between them each module prints for some clients and has nothing to
// print for the others, and most clients have no notepad.
TEST(OrdinaryRunsTest, PrintingEverySampleThrowsNothing) {
  for (const char* name : {"altmin.json", "business.json", "election.json", "estimated.json",
                           "household.json", "kiddie.json", "moving.json", "notes.json", "quill.json",
                           "recapture.json", "single.json", "tips.json", "wages.json"}) {
    SCOPED_TRACE(name);
    ScratchClient client;
    client.writeFile("client.json", testing::sample(name).dump());
    for (const char* arguments : {"print --client client.json --device out.prn",
                                  "print --client client.json", "print --client client.json --device out.prn --chain"}) {
      SCOPED_TRACE(arguments);
      const LoggedRun run = runLogged(client, arguments);
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.throws, "");
    }
  }
}

// A client with nothing but its name: no forms, no notepad, no dependents,
// no state values; and QZMAIN's other ordinary commands.
TEST(OrdinaryRunsTest, ABareClientAndTheOtherCommandsThrowNothing) {
  ScratchClient client;
  client.writeFile("bare.json", json{{"client", "BARE"}}.dump());
  client.writeFile("single.json", testing::sample("single.json").dump());
  client.writeFile("household.json", testing::sample("household.json").dump());
  const char* commands[] = {
      "print --client bare.json --device out.prn",
      "write household.json",
      "print --base HOUSEHOLD --device out.prn",
      "dump --base HOUSEHOLD --output dumped.json",
      "batch bare.json single.json household.json --out batch --jobs 2",
      "schema --output schema.json",
      "reference --output reference.md",
  };
  for (const char* arguments : commands) {
    SCOPED_TRACE(arguments);
    const LoggedRun run = runLogged(client, arguments);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.throws, "");
  }
}

// The copies do see throws: a printer out of paper (/dev/full) is a
// run-time error, which travels as the one exception type to the module's
// handler.
TEST(OrdinaryRunsTest, ARunThatFailsIsSeenToThrow) {
  ScratchClient client;
  client.writeFile("single.json", testing::sample("single.json").dump());
  client.writeFile("devices.json", json{{"LPT9:", "/dev/full"}}.dump());
  const LoggedRun run =
      runLogged(client, "print --client single.json --device LPT9: --modules QZPW2", "QZDEVICES=devices.json");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.throws.find("QZPW2 "), std::string::npos) << run.throws;
}

}  // namespace
}  // namespace qz
