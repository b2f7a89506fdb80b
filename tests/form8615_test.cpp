// QZP8615 end to end: the child's page with the parent's data, the
// filing-status box and the number of exemptions read as digit fields, the
// decimal pattern of line 12b, the framed footer and its form feed, the run
// modes (every one prints), and the order of the run: the output device is
// opened before the directory is searched.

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

const std::string kSample = "kiddie.json";

// The printed page of a client, run in mode 0.
std::vector<std::string> pageOf(const json& description) {
  ModuleResult result = runFresh("QZP8615", description);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  return linesOf(result.printed);
}

constexpr std::size_t kPageLines = 78;  // 77 lines, then the form feed

const std::string kFooter =
    "For Paperwork Reduction Act Notice, See Instructions." + std::string(63, ' ') + "Form 8615 (1989)";

TEST(Form8615Test, PrintsTheSampleClientsPage) {
  ScratchClient client;
  client.write(sample(kSample));
  SharedState state = visibleWideLines(client.state());
  state.amountPattern = "###";  // the module sets its own
  ModuleResult result = client.run("QZP8615", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  // The footer between the wide-line texts, its line end, the form feed.
  EXPECT_TRUE(result.printed.ends_with(cp437("┴───┴──────────\r\n") + "<W>" + kFooter + "</W>\r\n\f"));
  // Amount 20 is read and never printed.
  EXPECT_EQ(result.printed.find("777,777"), std::string::npos);
  EXPECT_EQ(result.state.moduleName, "QZP8615");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
}

struct ParentCase {
  const char* filingStatus;  // the one-byte field as stored
  const char* exemptions;    // the two-byte field as stored
  int markedCode;            // the box marked, 0 for none
  const char* printedExemptions;
};

TEST(Form8615Test, FilingStatusAndExemptionsAreReadAsDigitFields) {
  const ParentCase cases[] = {
      {"1", "2", 1, "  2"},   {"2", "12", 2, " 12"}, {"3", "99", 3, " 99"},
      {"4", "7", 4, "  7"},   {"5", " 5", 5, "  5"},
      // Codes 0 and 6 have a place among the marks but no box; codes outside
      // 0 to 6 are no filing status and mark nothing either.
      {"0", "0", 0, "  0"},   {"6", "1A", 0, "  1"}, {"7", ".6", 0, "  1"},
      {"9", ".4", 0, "  0"},
      // Blank and non-numeric fields read as 0.
      {" ", "  ", 0, "  0"},  {"A", "AB", 0, "  0"}, {"-", "-", 0, "  0"},
      {"X", "-3", 0, " -3"},  // a count read as negative keeps its sign
  };
  // The box cells: output line (from 1) and column (from 1) per code 1 to 5.
  const std::pair<int, int> cells[] = {{19, 7}, {21, 7}, {19, 34}, {21, 34}, {21, 61}};
  const std::string bar = cp437("│");
  for (const ParentCase& test : cases) {
    SCOPED_TRACE(std::string("status \"") + test.filingStatus + "\", exemptions \"" +
                 test.exemptions + "\"");
    std::vector<std::string> lines =
        pageOf(sampleWith(kSample, {{"parentFilingStatus", test.filingStatus},
                           {"parentExemptions", test.exemptions}}));
    ASSERT_EQ(lines.size(), kPageLines);
    for (int code = 1; code <= 5; ++code) {
      auto [line, column] = cells[code - 1];
      const std::string& text = lines[static_cast<std::size_t>(line - 1)];
      EXPECT_EQ(text.substr(static_cast<std::size_t>(column - 2), 3),
                bar + (code == test.markedCode ? "X" : " ") + bar)
          << "box of code " << code;
    }
    // The rows keep their lengths: a mark only ever replaces a cell.
    EXPECT_EQ(lines[18].size(), 61u);
    EXPECT_EQ(lines[20].size(), 74u);
    // The number in columns 74 to 76 and the closing rule in column 77.
    EXPECT_EQ(lines[23], cp437("    Enter number of exemptions claimed on parent's return               │") +
                             test.printedExemptions + bar);
  }
}

TEST(Form8615Test, Line12bAloneUsesTheDecimalPattern) {
  struct RatioCase {
    double ratio;
    const char* printed;
  };
  const RatioCase cases[] = {
      {0.5, "      0.50"},  {0.125, "      0.13"},  // halves away from zero
      {1234.567, "  1,234.57"},
      {1234567.891, "%1,234,567.88"},  // narrowed to 1234567.875, then too wide
      {0.0, "__________"},  {0.004, "__________"},  // zero and below the cent: ten "_"
      {-0.5, "<       1>"},  // negative: the whole-number negative pattern
  };
  for (const RatioCase& test : cases) {
    SCOPED_TRACE(test.ratio);
    std::vector<std::string> lines = pageOf(sampleWith(kSample, {{"amount13", test.ratio}, {"amount14", 1234.5}}));
    ASSERT_EQ(lines.size(), kPageLines);
    EXPECT_EQ(lines[56].substr(0, 69), cp437("    Enter the amount as a decimal rounded to two places. . . . .│12b│"));
    EXPECT_EQ(lines[56].substr(69), test.printed);
    // Before and after it, the standard pattern.
    EXPECT_EQ(lines[53].substr(53), cp437("│     2,390│   │"));
    EXPECT_EQ(lines[57].substr(69), "     1,235");
  }
}

TEST(Form8615Test, NamesAndNumbersSitAtColumns3And58) {
  json client = sampleWith(kSample, {{"parentName", "Bartholomew Ignatius Thistlewood-Ro"},  // all 35
                            {"parentSsn", "318-40    "}});  // trailing blanks cut off
  const std::string childName = "Posy Amaryllis Wilhelmina Thistlewood-Rowanberry of Bramblewick";
  client["state"]["taxpayerName"] = childName;  // reaches past column 57
  std::vector<std::string> lines = pageOf(client);
  ASSERT_EQ(lines.size(), kPageLines + 1);
  EXPECT_EQ(lines[11], "  " + childName);
  EXPECT_EQ(lines[12], std::string(57, ' ') + cp437("│") + " 318-42-7756");
  EXPECT_EQ(lines[15], "  Bartholomew Ignatius Thistlewood-Ro" + std::string(20, ' ') + cp437("│") + " 318-40");

  // A blank parent's name and number leave the rule and its blank.
  lines = pageOf(sampleWith(kSample, {{"parentName", ""}, {"parentSsn", ""}}));
  ASSERT_EQ(lines.size(), kPageLines);
  EXPECT_EQ(lines[14], std::string(57, ' ') + cp437("│") + " ");
}

TEST(Form8615Test, TheLastEntryReachedIsPrinted) {
  json client = sample(kSample);
  json second = client["forms"][0];
  second["fields"]["amount19"] = 4321.0;
  second["fields"]["parentFilingStatus"] = 1;
  client["forms"].push_back(second);
  std::vector<std::string> lines = pageOf(client);
  ASSERT_EQ(lines.size(), kPageLines);
  EXPECT_EQ(lines[74].substr(69), "     4,321");
  EXPECT_EQ(lines[18][6], 'X');
  EXPECT_EQ(lines[20][33], ' ');
}

}  // namespace
}  // namespace qz

namespace qz {
namespace {

// Every text of the record goes through the library's trimmedLength, in the
// record's order, so the state handed back holds the last one: the seventh
// flag, as stored, and its significant length.
TEST(Form8615Test, TheStateHandedBackHoldsTheLastTextTrimmed) {
  using namespace testing;
  struct Case {
    const char* flag7;
    const char* fieldText;
    int fieldLength;
  };
  for (const Case& c : {Case{"Q", "Q", 1}, Case{" ", " ", 0}}) {
    ScratchClient client;
    client.write(sampleWith("kiddie.json", {{"flag1", "Y"}, {"flag7", c.flag7}}));
    ModuleResult result = client.run("QZP8615", client.state());
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.state.fieldText, c.fieldText);
    EXPECT_EQ(result.state.fieldLength, c.fieldLength);
  }
}

}  // namespace
}  // namespace qz
