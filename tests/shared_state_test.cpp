// The state file: every variable and every byte survives, the main module's
// own keys are kept, and the file is replaced whole.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "errors/run_time_error.h"
#include "state/shared_state.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

TEST(SharedStateTest, EveryVariableAndEveryByteSurvivesARoundTrip) {
  SharedState state;
  std::string allBytes;
  for (int b = 0; b < 256; ++b) allBytes += static_cast<char>(b);
  state.clientBaseName = "C:\\TAX\\SMITH";
  state.returnNames = allBytes;
  state.printerCodes = {"\x1b@", "\x1b" "E", "\x1b-1", "\x1b-0", "", "\xFF", "\x0f", "\x12"};
  state.runMode = -32768;
  state.instanceCount = 32767;
  state.messageBoxRow = 23.5f;
  state.messageBoxColumn = -0.25f;
  state.returnLineValues = {{1, 1234.5}, {76, -0.01}};
  state.otherKeys["menuChoice"] = "[1,{\"a\":null}]";
  state.tipModuleMarker = 2;

  SharedState back = parseSharedState(serializeSharedState(state), "test");
  EXPECT_EQ(back.clientBaseName, state.clientBaseName);
  EXPECT_EQ(back.returnNames, allBytes);
  EXPECT_EQ(back.printerCodes, state.printerCodes);
  EXPECT_EQ(back.runMode, -32768);
  EXPECT_EQ(back.instanceCount, 32767);
  EXPECT_EQ(back.messageBoxRow, 23.5f);
  EXPECT_EQ(back.messageBoxColumn, -0.25f);
  EXPECT_EQ(back.returnLineValues, state.returnLineValues);
  EXPECT_EQ(back.otherKeys, state.otherKeys);
  EXPECT_EQ(back.tipModuleMarker, 2);
  EXPECT_EQ(serializeSharedState(back), serializeSharedState(state));
}

TEST(SharedStateTest, MissingVariablesStartEmptyAndTextsAreCp437) {
  SharedState state = parseSharedState(R"({"returnNames": "│ Jo \u001b"})", "test");
  EXPECT_EQ(state.returnNames, "\xB3 Jo \x1b");
  EXPECT_EQ(state.runMode, 0);
  EXPECT_EQ(state.outputDevice, "");
  EXPECT_EQ(state.returnLineValue(5), 0.0);
}

TEST(SharedStateTest, ProblemsNameTheFileAndTheVariable) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"returnLineValues": {"x1": 2}})", "returnLineValues"},
      {R"({"returnLineValues": {"1": "2"}})", "returnLineValues.1"},
      {R"({"returnLineValues": {"1": 1e400}})", "1e400"},  // beyond the double range
      {R"({"messageBoxRow": 1e300})", "messageBoxRow"},
      {R"({"entryIndex": -40000})", "entryIndex"},
      {R"({"keyPressed": 13})", "keyPressed"},
  };
  for (const auto& [text, variable] : cases) {
    try {
      parseSharedState(text, "state.json");
      ADD_FAILURE() << text << " was accepted";
    } catch (const StateFileError& problem) {
      std::string what = problem.what();
      EXPECT_NE(what.find("state.json"), std::string::npos) << what;
      EXPECT_NE(what.find(variable), std::string::npos) << what;
    }
  }
}

TEST(SharedStateTest, Int16VariablesTakeExactlyTheirRange) {
  const std::pair<const char*, int> accepted[] = {{"32767", 32767}, {"-32768", -32768}, {"32767.0", 32767}};
  for (const auto& [number, value] : accepted) {
    SCOPED_TRACE(number);
    SharedState state = parseSharedState(std::string(R"({"instanceCount": )") + number + "}", "s");
    EXPECT_EQ(state.instanceCount, value);
  }
  for (const char* number : {"32768", "-32769", "65535", "1.5", "1e10"}) {
    SCOPED_TRACE(number);
    EXPECT_THROW(parseSharedState(std::string(R"({"instanceCount": )") + number + "}", "s"), StateFileError);
  }
}

TEST(SharedStateTest, AWriteThatFailsLeavesTheOldFileWhole) {
  ScratchClient client;
  const std::string path = client.path("qzstate.json");
  SharedState old;
  old.returnModule = "QZMAIN";
  saveSharedState(path, old);
  const std::string before = client.readFile("qzstate.json");
  // The temporary's name taken by a folder: it cannot be created.
  std::filesystem::create_directory(path + ".tmp" + std::to_string(::getpid()));
  SharedState next;
  next.returnModule = "QZP2210";
  EXPECT_THROW(saveSharedState(path, next), StateFileError);
  EXPECT_EQ(client.readFile("qzstate.json"), before);
  std::filesystem::remove(path + ".tmp" + std::to_string(::getpid()));

  if (::geteuid() != 0) {
    // A folder that takes no new file: the old file stays as it was.
    ::chmod(client.folder().c_str(), 0555);
    EXPECT_THROW(saveSharedState(path, next), StateFileError);
    ::chmod(client.folder().c_str(), 0755);
    EXPECT_EQ(client.readFile("qzstate.json"), before);
  }
}

TEST(SharedStateTest, SavingReplacesTheFileWholeAndLeavesNoTemporary) {
  std::filesystem::path folder = std::filesystem::temp_directory_path() / "qzstate_save_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  std::string path = (folder / "qzstate.json").string();
  SharedState state;
  state.returnModule = "QZMAIN";
  saveSharedState(path, state);
  state.returnModule = "";
  saveSharedState(path, state);
  EXPECT_EQ(loadSharedState(path).returnModule, "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
  EXPECT_THROW(saveSharedState((folder / "no" / "such.json").string(), state), StateFileError);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

TEST(SharedStateTest, EveryVariableOfTheFileHasARoleAndCopiesAlone) {
  SharedState from;
  from.taxpayerSsn = "123-45-6789";
  from.outputDevice = "LPT1:";
  from.instanceCount = 4;
  from.printerCodes[wideLineOn] = "\x0f";
  from.returnLineValues = {{38, 1.5}};
  const nlohmann::json full = nlohmann::json::parse(serializeSharedState(from));
  const nlohmann::json empty = nlohmann::json::parse(serializeSharedState(SharedState{}));
  for (auto it = full.begin(); it != full.end(); ++it) {
    SCOPED_TRACE(it.key());
    EXPECT_TRUE(variableRole(it.key()));
    SharedState to;
    ASSERT_TRUE(copyVariable(it.key(), from, to));
    nlohmann::json copied = nlohmann::json::parse(serializeSharedState(to));
    for (auto other = copied.begin(); other != copied.end(); ++other)
      EXPECT_EQ(other.value(), other.key() == it.key() ? it.value() : empty[other.key()]);
  }
  SharedState to;
  EXPECT_FALSE(copyVariable("menuChoice", from, to));
  EXPECT_FALSE(variableRole("menuChoice"));
  EXPECT_EQ(variableRole("taxpayerSsn"), VariableRole::mainModuleInput);
  EXPECT_EQ(variableRole("outputDevice"), VariableRole::runSetUp);
  EXPECT_EQ(variableRole("instanceCount"), VariableRole::moduleWorking);
}

}  // namespace
}  // namespace qz
