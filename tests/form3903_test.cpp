// QZP3903 end to end: the moving-expense page, its check-box marks, the
// footer and the line left open after line 4, the run modes, and the order
// of its run: the directory and the record are read before the output device
// is opened, so a return without the form, or with damaged files, never
// opens it.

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
  const std::string expected = testing::expectedPage("QZP3903_moving.prn");
  EXPECT_EQ(result.printed, expected) << testing::firstDifference(expected, result.printed);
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
  struct FooterCase {
    const char* on;
    const char* off;
    std::string lastLines;  // from the footer's line to the end
  };
  const FooterCase cases[] = {
      {"", "", footer + "\f"},
      {"\x1B\x0F", "\x12", "\x1B\x0F" + footer + "\x12\f"},
      // Longer texts do not fit beside the footer in 135 columns: the width
      // rule moves wideLineOff, or the form feed, to a line of its own.
      {"<W", "/>", "<W" + footer + "/>\r\n\f"},
      {"<W>", "</W>", "<W>" + footer + "\r\n</W>\f"},
  };
  for (const FooterCase& test : cases) {
    SCOPED_TRACE(std::string("wideLineOn \"") + test.on + "\"");
    ScratchClient client;
    client.write(moving());
    SharedState state = client.state();
    state.printerCodes[wideLineOn] = test.on;
    state.printerCodes[wideLineOff] = test.off;
    ModuleResult result = client.run("QZP3903", state);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    const std::string lastRule = cp437(
        "────────────────────────────────────────────────────────────────┴───┴──────────\r\n");
    std::size_t at = result.printed.rfind(lastRule);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(result.printed.substr(at + lastRule.size()), test.lastLines);
  }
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

TEST(Form3903Test, SilentModeOpensTheDeviceAndWritesNothing) {
  ScratchClient client;
  client.write(moving());
  SharedState state = client.state();
  state.runMode = 3;
  ModuleResult result = client.run("QZP3903", state);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(result.outputExists);
  EXPECT_EQ(result.printed, "");

  // The record is still read: a damaged one is reported, and the device is
  // then never opened.
  client.writeFile("CLIENT.CLI", client.readFile("CLIENT.CLI").substr(0, 512 * 2 + 100));
  result = client.run("QZP3903", state);
  EXPECT_NE(result.errors.find(reportLine("QZP3903", 62, 0, "Input past end of file")), std::string::npos) << result.errors;
  EXPECT_FALSE(result.outputExists);
}

TEST(Form3903Test, EveryOtherRunModePrintsTheForm) {
  ScratchClient client;
  client.write(moving());
  SharedState state = client.state();
  std::string normal = client.run("QZP3903", state).printed;
  ASSERT_FALSE(normal.empty());
  for (int mode : {2, 4, 5, 300, -1, -3}) {
    state.runMode = static_cast<std::int16_t>(mode);
    EXPECT_EQ(client.run("QZP3903", state).printed, normal) << "run mode " << mode;
  }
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

TEST(Form3903Test, FindsAndReadsBeforeItOpensTheOutputDevice) {
  const std::vector<DamageCase> cases = {
      // No "ME " entry: nothing is opened, not even a device that does not exist.
      {.name = "no directory", .damage = withoutFile("CLIENT.FOR"), .output = Output::none},
      {.name = "empty directory", .damage = [](ScratchClient& c) { c.writeFile("CLIENT.FOR", ""); }, .output = Output::none},
      {.name = "other codes only", .damage = withDirectory("4", {directoryRecord("ET ", "1", "3", "0"), directoryRecord("me ", "1", "3", "0"),
                       directoryRecord("MEX", "1", "3", "0")}), .output = Output::none},
      {.name = "entry beyond directorySize", .damage = withDirectory("1", {directoryRecord("ME ", "1", "3", "0")}), .output = Output::none},
      {.name = "no entry, printer missing", .damage = withDirectory("2", {directoryRecord("ET ", "1", "3", "0")}), .device = "LPT9:", .output = Output::none},
      // Files that fail to read are reported before the device is opened.
      {.name = "directory shorter than its size", .damage = withDirectory("5", {directoryRecord("W2 ", "1", "3", "0")}), .reportText = reportLine("QZP3903", 62, 0, "Input past end of file"), .output = Output::none},
      {.name = "letters in the digit fields", .damage = withDirectory("2", {directoryRecord("ME ", "A", "ABC", "0")}), .reportText = reportLine("QZP3903", 63, 0, "Bad record number"), .output = Output::none},
      {.name = "data record 0", .damage = withDirectory("2", {directoryRecord("ME ", "1", "0", "0")}), .reportText = reportLine("QZP3903", 63, 0, "Bad record number"), .output = Output::none},
      {.name = "data record past the end", .damage = withDirectory("2", {directoryRecord("ME ", "1", "9", "0")}), .reportText = reportLine("QZP3903", 62, 0, "Input past end of file"), .output = Output::none},
      {.name = "wanted record only partly there", .damage = withReturnDataCutTo(512 * 2 + 511), .reportText = reportLine("QZP3903", 62, 0, "Input past end of file"), .output = Output::none},
      {.name = "return data missing", .damage = withoutFile("CLIENT.CLI"), .reportText = reportLine("QZP3903", 53, 0, "File not found"), .output = Output::none},
      {.name = "bad record and printer missing: the record is reported", .damage = withDirectory("2", {directoryRecord("ME ", "1", "9", "0")}), .device = "LPT9:", .reportText = reportLine("QZP3903", 62, 0, "Input past end of file"), .output = Output::none},
      // Found and read: only then the device.
      {.name = "printer missing", .damage = [](ScratchClient&) {}, .device = "LPT9:", .reportText = reportLine("QZP3903", 68, 0, "Device unavailable"), .output = Output::none},
      {.name = "chain that loops", .damage = withDirectory("3", {directoryRecord("ME ", "1", "3", "3"), directoryRecord("ME ", "2", "3", "2")}), .output = Output::printed},
      {.name = "files named in other letter cases", .damage = withFileNamesInOtherCases(), .output = Output::printed},
  };
  checkDamageCases("QZP3903", moving(), cases);
}

}  // namespace
}  // namespace qz
