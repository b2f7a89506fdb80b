// QZP2210 end to end, and through it the life cycle every module shares:
// the state handed over, a state file that is unusable, printer faults,
// the exit's start of the next module. (Its page, run modes and damaged
// files are in the tables across modules.)

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "frame/client_files.h"
#include "frame/mbf.h"
#include "platform/cp437.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

json quill() { return sample("quill.json"); }

TEST(Form2210Test, HandsTheStateOverWholeAndStartsCleanEachTime) {
  ScratchClient client;
  client.write(quill());
  SharedState state = client.state();
  state.otherKeys["mainModuleOwn"] = R"({"menu":[1,2,3]})";
  state.numericText = "1.5E+3";
  state.returnLineValues[42] = 17.25;
  state.spouseOccupation = "Pilot \x80\xFF";
  ModuleResult first = client.run("QZP2210", state);
  ASSERT_EQ(first.exitStatus, 0) << first.errors;
  EXPECT_EQ(first.state.moduleName, "QZP2210");
  EXPECT_EQ(first.state.amountPattern, "##,###,###");
  // The main module's own keys come back as they were, beside the
  // module's outcome.
  std::map<std::string, std::string> handedBack = first.state.otherKeys;
  EXPECT_EQ(handedBack.erase(kModuleOutcomeKey), 1u);
  EXPECT_EQ(handedBack, state.otherKeys);
  EXPECT_EQ(first.state.numericText, "1.5E+3");
  EXPECT_EQ(first.state.returnLineValue(42), 17.25);
  EXPECT_EQ(first.state.spouseOccupation, "Pilot \x80\xFF");

  // A second run for a client without the form prints nothing: nothing of
  // the first run's figures survives but the state.
  json other = quill();
  other["forms"] = json::array();
  ScratchClient empty;
  empty.write(other);
  SharedState next = first.state;
  next.clientBaseName = empty.baseName();
  ModuleResult second = empty.run("QZP2210", next);
  EXPECT_EQ(second.exitStatus, 0) << second.errors;
  EXPECT_EQ(second.printed, "");
}

TEST(Form2210Test, UnusableStateFileIsRefusedAndLeftAlone) {
  ScratchClient client;
  client.write(quill());
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "{\"runMode\": "},
      {"not an object", "[1, 2]"},
      {"wrong type", R"({"runMode": "1"})"},
      {"int16 out of range", R"({"runMode": 40000})"},
      {"not a whole number", R"({"instanceCount": 1.5})"},
      {"outside code page 437", "{\"returnNames\": \"\xE2\x82\xAC\"}"},
      {"printer codes not 8", R"({"printerCodes": ["", ""]})"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    ModuleResult result = client.runWithStateText("QZP2210", text);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errors.find("qzstate.json"), std::string::npos) << result.errors;
    EXPECT_FALSE(result.outputExists);
    EXPECT_EQ(client.readFile("qzstate.json"), text);
  }
  std::filesystem::remove(client.path("qzstate.json"));
  ModuleResult missing = client.runWithStateText("QZP2210", "{}", "QZSTATE=absent.json");
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_NE(missing.errors.find("absent.json"), std::string::npos) << missing.errors;
}

TEST(Form2210Test, AFullDeviceIsOutOfPaperOnAPrinterAndDiskFullOnAFile) {
  ScratchClient client;
  client.write(quill());
  client.writeFile("devices.json", R"({"LPT1:": "/dev/full"})");
  struct Case {
    const char* device;  // /dev/full through the device table, or named as a file
    int number;
    const char* message;
  };
  const Case cases[] = {{"LPT1:", 27, "Out of paper"}, {"/dev/full", 61, "Disk full"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.device);
    SharedState state = client.state();
    state.outputDevice = test.device;
    ModuleResult result = client.runWithStateText("QZP2210", serializeSharedState(state),
                                                  "QZDEVICES=devices.json");
    EXPECT_EQ(result.exitStatus, 1);
    // Without a terminal the prompt draws nothing and abandons at once; the
    // report follows.
    EXPECT_EQ(result.errors.find("Out of Paper"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(reportLine("QZP2210", test.number, 0, test.message)), std::string::npos)
        << result.errors;
    EXPECT_EQ(result.errors.find("printer fault") == std::string::npos, test.number == 61) << result.errors;
  }
  SharedState state = client.state();
  state.outputDevice = "LPT9:";
  ModuleResult result = client.runWithStateText("QZP2210", serializeSharedState(state), "QZDEVICES=devices.json");
  EXPECT_NE(result.errors.find(reportLine("QZP2210", 68, 0, "Device unavailable")), std::string::npos) << result.errors;
}

TEST(Form2210Test, PrinterReachedThroughACommandGetsTheBytesUnchanged) {
  ScratchClient client;
  client.write(quill());
  client.writeFile("devices.json", R"({"PRN:": "|cat > spooled.prn"})");
  SharedState state = visibleWideLines(client.state());
  state.outputDevice = "PRN:";
  ModuleResult result = client.runWithStateText("QZP2210", serializeSharedState(state),
                                                "QZDEVICES=devices.json");
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(client.readFile("spooled.prn"), testing::expectedPage("QZP2210_quill.prn"));
}

TEST(Form2210Test, ReturnModuleThatCannotStartIsTriedThreeTimes) {
  ScratchClient client;
  client.write(quill());
  // QZVIEW is beside the modules, but no program a chain may start.
  for (const char* name : {"../bin/QZMAIN", "QZ MAIN", "NOSUCHMODULE", "QZVIEW"}) {
    SCOPED_TRACE(name);
    SharedState state = client.state();
    state.returnModule = name;
    ModuleResult result = client.run("QZP2210", state);
    EXPECT_EQ(result.exitStatus, 3);
    const bool bare = std::string_view(name).find_first_of("./ ") == std::string_view::npos;
    std::string text = bare ? reportLine("QZP2210", 53, 0, "File not found")
                            : reportLine("QZP2210", 52, 0, "Bad file name or number");
    std::size_t reports = 0;
    for (std::size_t at = result.errors.find(text); at != std::string::npos;
         at = result.errors.find(text, at + 1))
      ++reports;
    EXPECT_EQ(reports, 3u) << result.errors;  // two boxes, then the last text
    EXPECT_EQ(result.state.returnModule, name);
    EXPECT_FALSE(result.printed.empty());
  }
}

TEST(Form2210Test, MissingMessageFileGivesOneLine) {
  ScratchClient client;
  client.write(quill());
  // A copy of the program in a folder without error.msg.
  std::filesystem::create_directory(client.path("bin"));
  std::filesystem::copy_file(std::string(QZ_BIN_DIR) + "/QZP2210", client.path("bin/QZP2210"));
  std::filesystem::remove(client.path("CLIENT.CLI"));
  client.writeFile("qzstate.json", serializeSharedState(client.state()));
  std::string command = "cd '" + client.folder() +
                        "' && QZSTATE=qzstate.json bin/QZP2210 </dev/null 2>stderr.txt";
  int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(client.readFile("stderr.txt").find("error 53 in QZP2210\n"), std::string::npos)
      << client.readFile("stderr.txt");
}

// The current folder's error.msg is read first, but only as a regular file
// of at most 64 KiB; anything else there is passed over for the one beside
// the programs, and nothing waits on it.
TEST(Form2210Test, AMessageFileInTheFolderIsUsedOnlyWhenItIsAFileOfBoundedSize) {
  struct Case {
    const char* name;
    std::function<void(const ScratchClient&)> make;
    const char* message;  // the report's message
  };
  const std::string ownMessages = "53 Client file missing\r\n 0 Other\r\n";
  const Case cases[] = {
      {"a message file of the folder's own",
       [&](const ScratchClient& c) { c.writeFile("error.msg", ownMessages); }, "Client file missing"},
      {"the same with 64 KiB in all",
       [&](const ScratchClient& c) { c.writeFile("error.msg", ownMessages + std::string(65536 - ownMessages.size(), ' ')); },
       "Client file missing"},
      {"one byte more", [&](const ScratchClient& c) { c.writeFile("error.msg", ownMessages + std::string(65537 - ownMessages.size(), ' ')); },
       "File not found"},
      {"a link to an endless device",
       [](const ScratchClient& c) { std::filesystem::create_symlink("/dev/zero", c.path("error.msg")); }, "File not found"},
      {"a pipe", [](const ScratchClient& c) { ::mkfifo(c.path("error.msg").c_str(), 0600); }, "File not found"},
      {"a folder", [](const ScratchClient& c) { std::filesystem::create_directory(c.path("ERROR.MSG")); },
       "File not found"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    client.write(quill());
    std::filesystem::remove(client.path("CLIENT.CLI"));
    test.make(client);
    ModuleResult result = client.run("QZP2210", client.state());
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find(reportLine("QZP2210", 53, 0, test.message)), std::string::npos) << result.errors;
  }
}

}  // namespace
}  // namespace qz
