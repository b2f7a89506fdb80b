// QZP3903 end to end: the moving-expense page, its check-box marks, the
// footer and the line left open after line 4, the last entry of the chain.
// (Its run reads before it opens the output device: the tables across
// modules show what that makes of damaged files and of silent mode.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

json moving() { return sample("moving.json"); }

json movingWith(const json& fields) { return sampleWith("moving.json", fields); }

TEST(Form3903Test, PrintsTheSampleClientsPage) {
  ScratchClient client;
  client.write(moving());
  // Short visible texts: the footer keeps its line in the 135 columns, as
  // with the printers' one- and two-byte codes.
  SharedState state = visibleWideLines(client.state(), "<W", ">");
  state.amountPattern = "###";
  ModuleResult result = client.run("QZP3903", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  // Amounts 24 to 30 are read and never printed.
  for (const char* figure : {"777,777", "666666", "555,555", "444,444", "333,333", "222,222", "111,111"})
    EXPECT_EQ(result.printed.find(figure), std::string::npos) << figure;
  EXPECT_EQ(result.state.moduleName, "QZP3903");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
}

TEST(Form3903Test, CheckBoxMarksFollowTheCodesAsStored) {
  struct MarkCase {
    const char* code;
    char boxA;
    char boxB;
  };
  const MarkCase cases[] = {
      {"1", 'X', '_'}, {"2", '_', 'X'}, {" ", '_', '_'}, {"3", '_', '_'}, {"X", '_', '_'},
  };
  // Line 18 takes the next code of the table, so the two lines are seen to
  // be marked each by its own code.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const MarkCase& line17 = cases[i];
    const MarkCase& line18 = cases[(i + 1) % std::size(cases)];
    SCOPED_TRACE(std::string("line 17 \"") + line17.code + "\", line 18 \"" + line18.code + "\"");
    ScratchClient client;
    client.write(movingWith({{"line17CheckBox", line17.code}, {"line18CheckBox", line18.code}}));
    ModuleResult result = client.run("QZP3903", client.state());
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> lines = linesOf(result.printed);
    ASSERT_EQ(lines.size(), 69u);
    // Output lines 46 to 49, the mark in column 28 between the box's rules.
    const std::string bar = cp437("│");
    const char expected[] = {line17.boxA, line17.boxB, line18.boxA, line18.boxB};
    for (int k = 0; k < 4; ++k) {
      const std::string& line = lines[static_cast<std::size_t>(45 + k)];
      ASSERT_EQ(line.size(), 79u) << line;
      EXPECT_EQ(line.substr(26, 3), bar + expected[k] + bar) << "output line " << 46 + k;
    }
    // The amounts of lines 17 and 18 stay in their cells.
    EXPECT_EQ(lines[46].substr(54, 10), "     4,200");
    EXPECT_EQ(lines[48].substr(54, 10), "<     126>");
  }
}

TEST(Form3903Test, Line4LeavesTheLineOpenAndRow18StartsANewOne) {
  // Even an amount that overflows its cell keeps row 18 on a line of its own,
  // and the page keeps its 69 lines.
  ScratchClient client;
  client.write(movingWith({{"amount4", 123456789.0}}));
  ModuleResult result = client.run("QZP3903", client.state());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 69u);
  EXPECT_EQ(lines[19], cp437("4   Transport and storage - household goods and personal effects│4  │") +
                           "%123,456,792");  // narrowed to single precision
  EXPECT_EQ(lines[20], cp437("────────────────────────────────────────────────────────────────┼───┼──────────"));
}

TEST(Form3903Test, FooterIsFramedAndEndsInTheFormFeed) {
  const std::string footer =
      "For Paperwork Reduction Act Notice, See Instructions." + std::string(63, ' ') + "Form 3903(1989)";
  checkFooterCases(
      "QZP3903", moving(),
      cp437("────────────────────────────────────────────────────────────────┴───┴──────────\r\n"),
      RuleRow::last, FooterExtent::toTheEnd,
      {
          {"", "", footer + "\f"},
          {"\x1B\x0F", "\x12", "\x1B\x0F" + footer + "\x12\f"},
          // Longer texts do not fit beside the footer in 135 columns: the line
          // width moves wideLineOff, or the form feed, to a line of its own.
          {"<W", "/>", "<W" + footer + "/>\r\n\f"},
          {"<W>", "</W>", "<W>" + footer + "\r\n</W>\f"},
      });
}

TEST(Form3903Test, NamesPastTheRuleColumnContinueOnTheNextLine) {
  json client = moving();
  const std::string names = "Theodora Josephine Fenwick-Abernathy & Milo Peregrine Fenwick";  // 61
  client["state"]["returnNames"] = names;
  ScratchClient scratch;
  scratch.write(client);
  ModuleResult result = scratch.run("QZP3903", scratch.state());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 70u);
  EXPECT_EQ(lines[7], "    " + names);
  EXPECT_EQ(lines[8], std::string(63, ' ') + cp437("│") + "  212-55-0417");
}

TEST(Form3903Test, TheLastEntryOfTheChainIsPrinted) {
  json client = moving();
  json second = client["forms"][0];
  second["fields"]["amount23"] = 4321.0;
  second["fields"]["line17CheckBox"] = "2";
  client["forms"].push_back(second);
  ScratchClient scratch;
  scratch.write(client);
  ModuleResult result = scratch.run("QZP3903", scratch.state());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 69u);
  EXPECT_EQ(lines[66].substr(69), "     4,321");
  EXPECT_EQ(lines[45][27], '_');
  EXPECT_EQ(lines[46][27], 'X');
}

}  // namespace
}  // namespace qz
