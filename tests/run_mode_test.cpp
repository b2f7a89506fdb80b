// Every registered module under every run mode but the plain-character one
// (tests/plain_characters_test.cpp): silent mode prints nothing where the
// module's FormInfo says so, and still reads the form's record; every other
// mode, those outside the defined ones included, prints the page of run
// mode 0.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/fixtures.h"
#include "tests/support/module_facts.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using namespace testing;

class RunModeTest : public ::testing::TestWithParam<const RegisteredModule*> {};

TEST_P(RunModeTest, OnlySilentModeChangesWhatIsPrinted) {
  const RegisteredModule& module = *GetParam();
  const std::string program(module.identity.name);
  ScratchClient client;
  client.write(sample(std::string(module.sample)));
  SharedState state = client.state();
  const std::string normal = client.run(program, state).printed;
  ASSERT_FALSE(normal.empty());
  for (int mode : {1, 2, 3, 4, 5, 300, 32767, -1, -3}) {
    if (mode == 1 && module.form->honoursPlainCharacterMode) continue;
    SCOPED_TRACE("run mode " + std::to_string(mode));
    state.runMode = static_cast<std::int16_t>(mode);
    ModuleResult result = client.run(program, state);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    if (mode == 3 && module.form->silentModeSkipsPrinting) {
      EXPECT_TRUE(result.outputExists);
      EXPECT_EQ(result.printed, "");
    } else {
      EXPECT_EQ(result.printed, normal);
    }
  }
}

// The modules that print nothing in silent mode.
std::vector<const RegisteredModule*> silentModules() {
  std::vector<const RegisteredModule*> modules;
  for (const RegisteredModule* module : everyModule())
    if (module->form->silentModeSkipsPrinting) modules.push_back(module);
  return modules;
}

class SilentModeTest : public ::testing::TestWithParam<const RegisteredModule*> {};

TEST_P(SilentModeTest, StillReadsTheRecords) {
  const RegisteredModule& module = *GetParam();
  const std::string program(module.identity.name);
  ScratchClient client;
  client.write(sample(std::string(module.sample)));
  // Record 2 cut short, the records after it gone: the form's record, or
  // the second record of a form that reads its records by number.
  client.writeFile("CLIENT.CLI", client.readFile("CLIENT.CLI").substr(0, 512 + 100));
  SharedState state = client.state();
  state.runMode = 3;
  ModuleResult result = client.run(program, state);
  EXPECT_EQ(result.exitStatus, 1) << result.errors;
  EXPECT_NE(result.errors.find(reportLine(program, 62, 0, "Input past end of file")), std::string::npos)
      << result.errors;
  EXPECT_EQ(result.printed, "");
  EXPECT_EQ(result.outputExists, module.form->outputOpening == OutputOpening::atStartUp);
}

INSTANTIATE_TEST_SUITE_P(Modules, RunModeTest, ::testing::ValuesIn(everyModule()),
                         [](const auto& paramInfo) { return nameOf(paramInfo.param); });
INSTANTIATE_TEST_SUITE_P(Modules, SilentModeTest, ::testing::ValuesIn(silentModules()),
                         [](const auto& paramInfo) { return nameOf(paramInfo.param); });

}  // namespace
}  // namespace qz
