// Run mode 1 on every form that honours it: no box-drawing character
// reaches the printer, and otherwise the page is the normal one, every byte
// where it was, as the frame's own translation makes it.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/form_text.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ModuleResult;
using testing::ScratchClient;

struct PlainCase {
  const char* program;
  const char* sample;
  // Lines of the plain page that show a rule or mark taken from the
  // translated text (name lines, filled boxes).
  std::vector<std::string> lines;
};

class PlainCharacterTest : public ::testing::TestWithParam<PlainCase> {};

TEST_P(PlainCharacterTest, PrintsNoBoxDrawingCharacterAndOtherwiseTheSamePage) {
  const PlainCase& c = GetParam();
  ScratchClient client;
  client.write(testing::sample(c.sample));
  SharedState state = testing::visibleWideLines(client.state());
  std::string normal = client.run(c.program, state).printed;
  state.runMode = 1;
  ModuleResult result = client.run(c.program, state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  ASSERT_NE(normal, "");
  EXPECT_EQ(result.printed.find_first_of(testing::cp437("│├┤┬─┴┼┌└┐┘░▒▓")), std::string::npos);
  translateBoxCharacters(normal);
  EXPECT_EQ(result.printed, normal) << testing::firstDifference(normal, result.printed);
  std::vector<std::string> lines = testing::linesOf(result.printed);
  for (const std::string& line : c.lines)
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PlainCharacterTest,
    ::testing::Values(
        PlainCase{"QZP2210", "quill.json",
                  {"    Harriet M. & Oskar T. Quill                         | 123-45-6789"}},
        PlainCase{"QZP3903", "moving.json",
                  {std::string(64, ' ') + "---------------",
                   std::string(34, ' ') + std::string(15, '-') + "|   |          |   |"}},
        PlainCase{"QZP8814", "election.json", {}},
        PlainCase{"QZP8615", "kiddie.json",
                  {"  Posy A. Thistlewood" + std::string(36, ' ') + "| 318-42-7756",
                   "     | | Married filing jointly |X| Head of household      | |  Qualifying"}},
        PlainCase{"QZP3800", "business.json",
                  {"  Cordelia J. & Ewan P. Bramblewood                      | 234-56-7890"}},
        PlainCase{"QZP4255", "recapture.json", {std::string(35, ' ') + std::string(44, '-')}},
        PlainCase{"QZP4137", "tips.json",
                  {"Rosalind M. Quennell                            | 318-44-2076"}},
        PlainCase{"QZPEST", "estimated.json", {}},
        PlainCase{"QZP6251", "altmin.json", {}}),
    [](const ::testing::TestParamInfo<PlainCase>& paramInfo) {
      return std::string(paramInfo.param.program);
    });

}  // namespace
}  // namespace qz
