// The mistakes a new user makes on QZMAIN's command line, each answered with
// what to type, before anything is written; what a run and a write say they
// did; and names or values from others quoted with their control bytes as
// escapes, never raw.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;
using testing::ScratchClient;

struct RunResult {
  int status;
  std::string errors;
};

RunResult qzmain(const ScratchClient& client, const std::string& arguments, const std::string& environment = "") {
  const std::string command = "cd '" + client.folder() + "' && " + environment + " '" QZ_BIN_DIR "/QZMAIN' " +
                              arguments + " </dev/null >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, client.readFile("stderr.txt")};
}

std::set<std::string> namesIn(const ScratchClient& client) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(client.folder())) names.insert(entry.path().filename().string());
  names.erase("stderr.txt");
  names.erase("stdout.txt");
  return names;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

constexpr const char* kAlder = R"({"client": "ALDER", "state": {"returnNames": "Ann Alder"}})";

TEST(NewUserMessagesTest, EachMistakeSaysWhatToTypeAndWritesNothing) {
  struct Case {
    const char* arguments;
    const char* says;
    int status = 2;  // 64 for a wrong argument, 2 for a request refused
  };
  const Case cases[] = {
      {"print -c alder.json", "QZMAIN: print has no option -c; did you mean --client? (print takes", 64},
      {"print --client alder.json --run-mode abc",
       "\"abc\" is not a number: give a whole number from -32768 to 32767, such as 0, 1 or 3", 64},
      {"print --client alder.json --run-mode 40000", "40000 is out of range: give a whole number from -32768 to 32767",
       64},
      {"batch alder.json --out prints --jobs none", "\"none\" is not a number: give a whole number from 1 to 1024",
       64},
      {"print --client alder.json --device SCRN",
       "QZMAIN: --device SCRN is a device name without its colon: did you mean SCRN:? (for a file of that name "
       "give ./SCRN)"},
      {"print --client alder.json --device lpt1", "did you mean LPT1:?"},
      {"print --client alder.json --modules 2201", "; did you mean QZP2210?"},
      {"print --client alder.json --modules 1040EZ", "; did you mean QZP1040Z?"},
      {"print --client nothere.json", "QZMAIN: cannot read nothere.json: No such file or directory\n"},
      {"print --client sub", "QZMAIN: sub is a folder, not a file\n"},
      {"write sub", "QZMAIN: sub is a folder, not a file\n"},
      {"print --client alder.json --device LPT1:",
       "QZMAIN: cannot open LPT1: (/dev/qz-no-such-port in the device table): No such file or directory; nothing "
       "was printed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ScratchClient client;
    client.writeFile("alder.json", kAlder);
    client.writeFile("devices.json", R"({"LPT1:": "/dev/qz-no-such-port"})");
    fs::create_directory(client.path("sub"));
    const std::set<std::string> before = namesIn(client);
    const RunResult run = qzmain(client, c.arguments, "QZDEVICES=devices.json");
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
    // Said once, by QZMAIN: no module was started.
    EXPECT_FALSE(contains(run.errors, ": error ")) << run.errors;
    EXPECT_FALSE(contains(run.errors, "did not end normally")) << run.errors;
    EXPECT_EQ(namesIn(client), before);
  }
}

TEST(NewUserMessagesTest, WhatIsMeantIsTakenAndWhatWasWrittenIsSaid) {
  ScratchClient client;
  client.writeFile("alder.json", kAlder);
  // A form's number alone is its module; a file named like a device is
  // still a file by its path.
  RunResult run = qzmain(client, "print --client alder.json --modules w2,8814 --device ./SCRN");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.errors, "QZPW2: no statements")) << run.errors;
  EXPECT_TRUE(contains(run.errors, "QZP8814: nothing to print")) << run.errors;
  EXPECT_EQ(client.readFile("SCRN"), "\f");

  run = qzmain(client, "write alder.json");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "QZMAIN: wrote ALDER.FOR, ALDER.CLI, ALDER.state.json\n");
}

TEST(NewUserMessagesTest, APreviewNamesEveryFileItWrote) {
  ScratchClient client;
  client.writeFile("tips.json", testing::sample("tips.json").dump());
  client.writeFile("alder-9.png", "an older preview's page");
  const RunResult run = qzmain(client, "print --client tips.json --modules QZP4137 --preview alder.png");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(contains(run.errors, "QZMAIN: preview in alder-1.png, alder-2.png\n")) << run.errors;
  EXPECT_TRUE(fs::exists(client.path("alder-2.png")));
  EXPECT_FALSE(fs::exists(client.path("alder.png")));
}

// A client's name is shown in lists, file names and addresses: printable
// text only, refused with the place of the control byte; what a
// description holds is quoted with its control bytes as escapes.
TEST(NewUserMessagesTest, ControlBytesAreRefusedInNamesAndEscapedInMessages) {
  struct Case {
    const char* name;
    std::string description;
    int status;  // 2: refused, nothing written
    const char* says;
  };
  const Case cases[] = {
      {"an escape sequence", R"({"client": "A\u001b[2JB"})", 2,
       "given.json: \"client\" \"A\\x1B[2JB\" holds the control byte 0x1B at character 2: a client name is "
       "printable text"},
      {"a new line", R"({"client": "A\nB"})", 2, "\"A\\nB\" holds the control byte 0x0A at character 2"},
      {"a tab after a letter outside ASCII", R"({"client": "\u00c5\tB"})", 2,
       "holds the control byte 0x09 at character 2"},
      {"a field's name", R"({"clientRecord": {"zip\u001bCode": "1"}})", 2, "has no field \"zip\\x1BCode\""},
      {"a value in a warning", R"({"clientRecord": {"zipCode": "1\u001b[31m"}})", 0,
       "clientRecord.zipCode: \"1\\x1B[31m\" is not a ZIP code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchClient client;
    client.writeFile("given.json", c.description);
    const RunResult run = qzmain(client, "write given.json");
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
    EXPECT_FALSE(contains(run.errors, "\x1b")) << run.errors;
    EXPECT_FALSE(contains(run.errors, "A\nB")) << run.errors;
    if (c.status == 2) {
      EXPECT_EQ(namesIn(client), (std::set<std::string>{"given.json"}));
    }
  }
  // Files of such a name in an archive's folder (the --base a user gives is
  // theirs): the batch refuses the name, escaped.
  ScratchClient client;
  client.writeFile("alder.json", kAlder);
  fs::create_directory(client.path("archive"));
  ASSERT_EQ(qzmain(client, "write alder.json --base \"$(printf 'archive/A\\033[2JB')\"").status, 0);
  const RunResult run = qzmain(client, "batch archive --out prints");
  EXPECT_EQ(run.status, 2) << run.errors;
  EXPECT_TRUE(contains(run.errors, "\"A\\x1B[2JB\", is not a client name")) << run.errors;
  EXPECT_FALSE(contains(run.errors, "\x1b")) << run.errors;
}

// A client is held to every bound its run will meet before anything is
// written: a module would refuse the run's state file or the client's
// files half-way through the run, after the client was written.
TEST(NewUserMessagesTest, AClientBeyondTheBoundsOfARunIsRefusedBeforeAnythingIsWritten) {
  const std::string longNames(20 << 20, 'n');
  std::string forms;
  for (int i = 0; i < 1000; ++i) forms += std::string(i == 0 ? "" : ", ") + R"({"form": "3903"})";
  struct Case {
    const char* name;
    std::string description;
    const char* says;
  };
  const Case cases[] = {
      {"names larger than a state file", R"({"client": "BIG", "state": {"returnNames": ")" + longNames + R"("}})",
       "would make a run's state file of 2097"},
      {"more forms than a directory holds", R"({"client": "BIG", "forms": [)" + forms + "]}",
       "\"forms\" lists 1000 forms, more than a client's files hold (at most 997)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* command : {"write big.json", "print --client big.json --device out.prn"}) {
      SCOPED_TRACE(command);
      ScratchClient client;
      client.writeFile("big.json", c.description);
      const RunResult run = qzmain(client, command);
      EXPECT_EQ(run.status, 2) << run.errors;
      EXPECT_TRUE(contains(run.errors, c.says)) << run.errors.substr(0, 400);
      EXPECT_EQ(namesIn(client), (std::set<std::string>{"big.json"}));
    }
  }
  // Names kept beside existing files, within a kept state's bound but with
  // no room left for the run's own values: refused as the run is checked.
  ScratchClient client;
  client.writeFile("alder.json", kAlder);
  ASSERT_EQ(qzmain(client, "write alder.json").status, 0);
  client.writeFile("ALDER.state.json", R"({"returnNames": ")" + std::string((16 << 20) - (100 << 10), 'n') + R"("})");
  const RunResult run = qzmain(client, "print --base ALDER --device out.prn");
  EXPECT_EQ(run.status, 2) << run.errors.substr(0, 400);
  EXPECT_TRUE(contains(run.errors, "shorten \"state.returnNames\"")) << run.errors.substr(0, 400);
  EXPECT_FALSE(fs::exists(client.path("out.prn")));
}

}  // namespace
}  // namespace qz
