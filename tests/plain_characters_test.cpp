// Run mode 1 on every registered form that honours it: no box-drawing character
// reaches the printer, and otherwise the page is the normal one, every byte
// where it was, as the frame's own translation makes it.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/form_text.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_facts.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ModuleResult;
using testing::ScratchClient;

// Lines of a plain page that show a rule or mark taken from the translated
// text (name lines, filled boxes), by module.
const std::map<std::string, std::vector<std::string>> kPlainLines = {
    {"QZP2210", {"    Harriet M. & Oskar T. Quill                         | 123-45-6789"}},
    {"QZP3903",
     {std::string(64, ' ') + "---------------", std::string(34, ' ') + std::string(15, '-') + "|   |          |   |"}},
    {"QZP8615",
     {"  Posy A. Thistlewood" + std::string(36, ' ') + "| 318-42-7756",
      "     | | Married filing jointly |X| Head of household      | |  Qualifying"}},
    {"QZP3800", {"  Cordelia J. & Ewan P. Bramblewood                      | 234-56-7890"}},
    {"QZP4255", {std::string(35, ' ') + std::string(44, '-')}},
    {"QZP4137", {"Rosalind M. Quennell                            | 318-44-2076"}},
};

// The modules whose FormInfo honours plain character mode.
std::vector<const RegisteredModule*> plainModules() {
  std::vector<const RegisteredModule*> modules;
  for (const RegisteredModule* module : testing::everyModule())
    if (module->form->honoursPlainCharacterMode) modules.push_back(module);
  return modules;
}

class PlainCharacterTest : public ::testing::TestWithParam<const RegisteredModule*> {};

TEST_P(PlainCharacterTest, PrintsNoBoxDrawingCharacterAndOtherwiseTheSamePage) {
  const RegisteredModule& module = *GetParam();
  const std::string program(module.identity.name);
  ScratchClient client;
  client.write(testing::sample(std::string(module.sample)));
  SharedState state = testing::visibleWideLines(client.state());
  std::string normal = client.run(program, state).printed;
  state.runMode = 1;
  ModuleResult result = client.run(program, state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  ASSERT_NE(normal, "");
  EXPECT_EQ(result.printed.find_first_of(testing::cp437("│├┤┬─┴┼┌└┐┘░▒▓")), std::string::npos);
  translateBoxCharacters(normal);
  EXPECT_EQ(result.printed, normal) << testing::firstDifference(normal, result.printed);
  std::vector<std::string> lines = testing::linesOf(result.printed);
  auto expected = kPlainLines.find(program);
  if (expected == kPlainLines.end()) return;
  for (const std::string& line : expected->second)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

INSTANTIATE_TEST_SUITE_P(Modules, PlainCharacterTest, ::testing::ValuesIn(plainModules()),
                         [](const auto& paramInfo) { return testing::nameOf(paramInfo.param); });

}  // namespace
}  // namespace qz
