// The life cycle every module program shares, across the registry: the
// state handed over whole, a state file that is unusable, printer faults,
// a printer reached through a command, the exit's start of the next module,
// a missing message file. Each module runs its own sample.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/module_facts.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

class ModuleExitTest : public ::testing::TestWithParam<const RegisteredModule*> {
 protected:
  const RegisteredModule& module() const { return *GetParam(); }
  std::string program() const { return std::string(module().identity.name); }
  json description() const { return sample(std::string(module().sample)); }
};

TEST_P(ModuleExitTest, HandsTheStateOverWholeAndStartsCleanEachTime) {
  ScratchClient client;
  client.write(description());
  SharedState state = client.state();
  state.otherKeys["mainModuleOwn"] = R"({"menu":[1,2,3]})";
  state.numericText = "1.5E+3";
  state.returnLineValues[42] = 17.25;
  state.spouseOccupation = "Pilot \x80\xFF";
  const std::string givenPattern = state.amountPattern;
  ModuleResult first = client.run(program(), state);
  ASSERT_EQ(first.exitStatus, 0) << first.errors;
  EXPECT_EQ(first.state.moduleName, program());
  EXPECT_EQ(first.state.amountPattern, module().form->setsAmountPattern ? "##,###,###" : givenPattern);
  // The main module's own keys come back as they were, beside the
  // module's outcome.
  std::map<std::string, std::string> handedBack = first.state.otherKeys;
  EXPECT_EQ(handedBack.erase(kModuleOutcomeKey), 1u);
  EXPECT_EQ(handedBack, state.otherKeys);
  EXPECT_EQ(first.state.numericText, "1.5E+3");
  EXPECT_EQ(first.state.returnLineValue(42), 17.25);
  EXPECT_EQ(first.state.spouseOccupation, "Pilot \x80\xFF");

  // A second run, for a client without the form, prints what the module
  // prints for no form: nothing of the first run's figures survives but
  // the state. (A module without a form code prints from the state alone.)
  if (module().formCode().empty()) return;
  json other = description();
  other.erase("directory");
  other.erase("records");
  other["forms"] = json::array();
  ScratchClient empty;
  empty.write(other);
  SharedState next = first.state;
  next.clientBaseName = empty.baseName();
  ModuleResult second = empty.run(program(), next);
  EXPECT_EQ(second.exitStatus, 0) << second.errors;
  EXPECT_EQ(second.printed, factsOf(module()).closingText);
}

TEST_P(ModuleExitTest, UnusableStateFileIsRefusedAndLeftAlone) {
  ScratchClient client;
  client.write(description());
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
    ModuleResult result = client.runWithStateText(program(), text);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errors.find("qzstate.json"), std::string::npos) << result.errors;
    EXPECT_FALSE(result.outputExists);
    EXPECT_EQ(client.readFile("qzstate.json"), text);
  }
  std::filesystem::remove(client.path("qzstate.json"));
  ModuleResult missing = client.runWithStateText(program(), "{}", "QZSTATE=absent.json");
  EXPECT_EQ(missing.exitStatus, 2);
  EXPECT_NE(missing.errors.find("absent.json"), std::string::npos) << missing.errors;
}

TEST_P(ModuleExitTest, AFullDeviceIsOutOfPaperOnAPrinterAndDiskFullOnAFile) {
  ScratchClient client;
  client.write(description());
  client.writeFile("devices.json", R"({"LPT1:": "/dev/full"})");
  struct Case {
    const char* device;  // /dev/full through the device table, or named as a file
    int number;
    const char* message;
  };
  const Case cases[] = {{"LPT1:", 27, "Out of paper"}, {"/dev/full", 61, "Disk full"}};
  // What the report's detail says of each: a disk is named as such, with
  // the system's reason.
  const std::string details[] = {
      "printer fault", std::string("disk full: the output file could not be written (") + std::strerror(ENOSPC) + ")"};
  const SharedState state = client.state();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.device);
    SharedState given = state;
    given.outputDevice = test.device;
    ModuleResult result = client.runWithStateText(program(), serializeSharedState(given),
                                                  "QZDEVICES=devices.json");
    EXPECT_EQ(result.exitStatus, 1);  // run by hand: the report shows in the status
    // Without a terminal the prompt draws nothing and abandons at once; the
    // report follows.
    EXPECT_EQ(result.errors.find("Out of Paper"), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(reportLine(program(), test.number, 0, test.message)), std::string::npos)
        << result.errors;
    EXPECT_EQ(result.errors.find("printer fault") == std::string::npos, test.number == 61) << result.errors;
    EXPECT_NE(result.errors.find(details[&test - cases]), std::string::npos) << result.errors;
    // The prompt leaves its hint and the key in the state; a module without
    // the prompt (Form 1040EZ) leaves them as the main module had them. A
    // disk is no printer: no prompt.
    if (module().form->module.printerPrompt && test.number == 27) {
      EXPECT_EQ(result.state.printerMessageTop, "Out of Paper. Please add more paper and ");
      EXPECT_EQ(result.state.keyPressed, "\x1b");
    } else {
      EXPECT_EQ(result.state.printerMessageTop, state.printerMessageTop);
      EXPECT_EQ(result.state.keyPressed, state.keyPressed);
    }
  }

  SharedState given = state;
  given.outputDevice = "LPT9:";
  ModuleResult result = client.runWithStateText(program(), serializeSharedState(given), "QZDEVICES=devices.json");
  EXPECT_NE(result.errors.find(reportLine(program(), 68, 0, "Device unavailable")), std::string::npos)
      << result.errors;
}

TEST_P(ModuleExitTest, PrinterReachedThroughACommandGetsTheBytesUnchanged) {
  ScratchClient client;
  client.write(description());
  client.writeFile("devices.json", R"({"PRN:": "|cat > spooled.prn"})");
  SharedState state = reviewedPageState(module(), client);
  state.amountPattern = "##,###,###";  // the pattern of the reviewed pages
  state.outputDevice = "PRN:";
  ModuleResult result = client.runWithStateText(program(), serializeSharedState(state),
                                                "QZDEVICES=devices.json");
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  const std::string expected = expectedPage(std::string(module().reviewedPage));
  const std::string spooled = client.readFile("spooled.prn");
  EXPECT_EQ(spooled, expected) << firstDifference(expected, spooled);
}

TEST_P(ModuleExitTest, ReturnModuleThatCannotStartIsTriedThreeTimes) {
  ScratchClient client;
  client.write(description());
  // QZVIEW is beside the modules, but no program a chain may start.
  for (const char* name : {"../bin/QZMAIN", "QZ MAIN", "NOSUCHMODULE", "QZVIEW"}) {
    SCOPED_TRACE(name);
    SharedState state = client.state();
    state.returnModule = name;
    ModuleResult result = client.run(program(), state);
    EXPECT_EQ(result.exitStatus, 3);
    const bool bare = std::string_view(name).find_first_of("./ ") == std::string_view::npos;
    const std::string text = bare ? reportLine(program(), 53, 0, "File not found")
                                  : reportLine(program(), 52, 0, "Bad file name or number");
    std::size_t reports = 0;
    for (std::size_t at = result.errors.find(text); at != std::string::npos;
         at = result.errors.find(text, at + 1))
      ++reports;
    EXPECT_EQ(reports, 3u) << result.errors;  // two boxes, then the last text
    EXPECT_EQ(result.state.returnModule, name);
    EXPECT_FALSE(result.printed.empty());
  }
}

TEST_P(ModuleExitTest, MissingMessageFileGivesOneLine) {
  ScratchClient client;
  client.write(description());
  // A copy of the program in a folder without error.msg, printing to a
  // device that is not there.
  std::filesystem::create_directory(client.path("bin"));
  std::filesystem::copy_file(std::string(QZ_BIN_DIR) + "/" + program(), client.path("bin/" + program()));
  SharedState state = client.state();
  state.outputDevice = "LPT9:";
  client.writeFile("qzstate.json", serializeSharedState(state));
  const std::string command = "cd '" + client.folder() + "' && QZSTATE=qzstate.json bin/" + program() +
                              " </dev/null 2>stderr.txt";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);  // run by hand: the report shows in the status
  EXPECT_NE(client.readFile("stderr.txt").find("error 68 in " + program() + "\n"), std::string::npos)
      << client.readFile("stderr.txt");
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleExitTest, ::testing::ValuesIn(everyModule()),
                         [](const auto& paramInfo) { return nameOf(paramInfo.param); });

}  // namespace
}  // namespace qz
