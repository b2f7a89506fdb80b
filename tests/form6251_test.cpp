// QZP6251 end to end: the alternative-minimum-tax page from the return's line
// values in the state, amounts printed from the double with every digit, the
// two rows never printed, the footer ending in the form feed, the run modes
// (every one prints), no client file read, line values that are missing or
// not numbers, and a device that fails to open reported by the handler.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

json altmin() { return sample("altmin.json"); }

// Where rows land on the printed page (0-based lines): two empty lines, the
// heading rows 1 to 5, the name line, then rows 7 to 52 at row + 1; row 53
// is skipped, so rows 54 and 56 to 75 are at row - 1 and row 76 (the footer
// with the form feed) is the last element.
constexpr std::size_t kPageLines = 76;
constexpr std::size_t kLine1 = 9;    // row 8, entry 700, amount after the row
constexpr std::size_t kLine4a = 13;  // row 12, entry 703, amount in the inner cell
constexpr std::size_t kLine5g = 53;  // row 52
constexpr std::size_t kLine5h = 54;  // row 54

const std::string kFooter =
    "For Paperwork Reduction Act Notice, See Instructions." + std::string(63, ' ') + "Form 6251(1989)";

ModuleResult runOn(const SharedState& state) {
  ScratchClient client;
  return client.run("QZP6251", state);
}

// The sample's state, for a client whose files are never written.
SharedState altminState() {
  ScratchClient client;
  client.write(altmin());
  SharedState state = client.state();
  state.clientBaseName = "NOFILES";
  return state;
}

TEST(Form6251Test, PrintsTheSampleClientsPage) {
  ScratchClient client;
  client.write(altmin());
  // Short visible texts: the footer keeps its line in the 135 columns, as
  // with the printers' one- and two-byte codes.
  SharedState state = visibleWideLines(client.state(), "<W", ">");
  state.amountPattern = "###";  // the module sets its own
  ModuleResult result = client.run("QZP6251", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  // Entries 731 and 733 are filled and never printed.
  EXPECT_EQ(result.printed.find("999,999"), std::string::npos);
  EXPECT_EQ(result.printed.find("888,888"), std::string::npos);
  EXPECT_EQ(result.state.moduleName, "QZP6251");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
  EXPECT_EQ(result.state.instanceCount, 0);
  EXPECT_EQ(result.state.entryIndex, 0);
  EXPECT_EQ(result.state.returnLineValues, state.returnLineValues);
}

TEST(Form6251Test, AmountsPrintFromTheDoubleWithEveryDigit) {
  struct Cell {
    double value;
    const char* printed;
  };
  // Single precision would print most of these otherwise: 16777217 as
  // 16,777,216, 33554435 as 33,554,436, 123456789.87 as %123,456,792.
  const Cell cells[] = {
      {16777217.0, "16,777,217"},
      {33554435.0, "33,554,435"},
      {87654329.5, "87,654,330"},
      {123456789.87, "%123,456,790"},
      {123456789.0, "%123,456,789"},
      {99999999.5, "%100,000,000"},
      {1000000000000000.5, "%1,000,000,000,000,001"},
      {1e20, "%100,000,000,000,000,000,000"},
      {1234567.5, " 1,234,568"},
      {2.5, "         3"},
      {0.5, "         1"},
      {0.49, "         0"},
      {0.004, "         0"},  // not zeroed below a cent: a small value is not 0
      {0.0, "__________"},
      {-0.3, "<       0>"},
      {-16777217.0, "<16777217>"},
      {-87654329.5, "<87654330>"},
      {-123456789.87, "<%123456790>"},
  };
  const std::string innerTail = cp437("│▒▒▒▒▒▒▒▒▒▒");
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.printed);
    SharedState state = altminState();
    state.returnLineValues[700] = cell.value;
    state.returnLineValues[703] = cell.value;
    ModuleResult result = runOn(state);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> lines = linesOf(result.printed);
    ASSERT_EQ(lines.size(), kPageLines);
    // Line 1: the row's 69 characters, then the amount.
    EXPECT_EQ(lines[kLine1].substr(69), cell.printed);
    // Line 4a: the amount from column 59, then the rule and the shading,
    // pushed right by an amount too wide for its cell.
    EXPECT_EQ(lines[kLine4a].substr(58), cell.printed + innerTail);
  }
}

TEST(Form6251Test, Rows53And55AreNeverPrinted) {
  SharedState state = altminState();
  state.returnLineValues[731] = 531531;
  state.returnLineValues[733] = 553553;
  ModuleResult result = runOn(state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), kPageLines);
  // 5g, then 5h at once, then the rule under them and line 5i.
  EXPECT_EQ(lines[kLine5g], cp437("   facilities in service before 1987 . . . . . . . . .│5g│       777│▒▒▒▒▒▒▒▒▒▒"));
  EXPECT_EQ(lines[kLine5h], cp437(" h Intangible drilling costs . . . . . . . . . . . . .│5h│     4,440│▒▒▒▒▒▒▒▒▒▒"));
  EXPECT_EQ(lines[kLine5h + 1], cp437("                                                      └──┴───────┬──┤"));
  EXPECT_EQ(lines[kLine5h + 2].substr(69), "     7,440");
  // The entries of the two rows are not read.
  EXPECT_EQ(result.printed.find("531,531"), std::string::npos);
  EXPECT_EQ(result.printed.find("553,553"), std::string::npos);
}

TEST(Form6251Test, NameLineAndTheLastAmount) {
  struct NameCase {
    const char* names;
    std::vector<std::string> printed;  // the name line(s)
  };
  const std::string rule = cp437("│") + "  427-16-3058";
  const NameCase cases[] = {
      {"", {std::string(48, ' ') + rule}},
      {"Cordelia M. Quillfeather", {"  Cordelia M. Quillfeather" + std::string(22, ' ') + rule}},
      // A name reaching past column 48 ends the line; the rule follows on
      // the next one at column 49.
      {"Cordelia Marguerite & Ambrose Tiberius Quillfeather",
       {"  Cordelia Marguerite & Ambrose Tiberius Quillfeather", std::string(48, ' ') + rule}},
  };
  for (const NameCase& test : cases) {
    SCOPED_TRACE(test.names);
    SharedState state = altminState();
    state.returnNames = test.names;
    ModuleResult result = runOn(state);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> lines = linesOf(result.printed);
    ASSERT_EQ(lines.size(), kPageLines + test.printed.size() - 1);
    for (std::size_t i = 0; i < test.printed.size(); ++i) EXPECT_EQ(lines[7 + i], test.printed[i]);
    // Line 19 (entry 748) closes the amounts, right above the last rule.
    EXPECT_EQ(lines[lines.size() - 3].substr(69), "     2,332");
  }
}

TEST(Form6251Test, FooterIsFramedAndFollowedDirectlyByTheFormFeed) {
  struct FooterCase {
    const char* on;
    const char* off;
    std::string lastLine;
  };
  const FooterCase cases[] = {
      {"", "", kFooter + "\f"},
      {"\x1B\x0F", "\x12", "\x1B\x0F" + kFooter + "\x12\f"},
  };
  for (const FooterCase& test : cases) {
    SCOPED_TRACE(std::string("wideLineOn \"") + test.on + "\"");
    ModuleResult result = runOn(visibleWideLines(altminState(), test.on, test.off));
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    const std::string lastRule = cp437(
        "─────────────────────────────────────────────────────────────────┴──┴──────────\r\n");
    EXPECT_TRUE(result.printed.ends_with(lastRule + test.lastLine));
  }
}

TEST(Form6251Test, ReadsNoClientFile) {
  // With the client's files missing, or damaged beyond reading, the page is
  // the same; nothing but the state and the output is touched.
  const std::string page = runOn(altminState()).printed;
  ScratchClient client;
  client.write(altmin());
  client.writeFile("CLIENT.FOR", "not a directory");
  client.writeFile("CLIENT.CLI", "");
  std::map<std::string, std::string> before;
  for (const auto& file : std::filesystem::directory_iterator(client.folder()))
    before[file.path().filename()] = bytesOf(file.path());
  ModuleResult result = client.run("QZP6251", client.state());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.printed, page);
  for (const auto& file : std::filesystem::directory_iterator(client.folder())) {
    const std::string name = file.path().filename();
    if (name == "qzstate.json" || name == "out.prn" || name == "stderr.txt") continue;
    ASSERT_TRUE(before.count(name)) << name << " was made";
    EXPECT_EQ(bytesOf(file.path()), before[name]) << name << " changed";
  }
}

TEST(Form6251Test, MissingLineValuesPrintAsZero) {
  // Only entries 700 and 748 given: every other amount is a zero.
  SharedState state = altminState();
  state.returnLineValues = {{700, 1500.0}, {748, -25.0}, {10, 777.0}};
  ModuleResult result = runOn(state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), kPageLines);
  EXPECT_EQ(lines[kLine1].substr(69), "     1,500");
  EXPECT_EQ(lines[73].substr(69), "<      25>");
  std::size_t zeros = 0;
  for (std::size_t at = 0; (at = result.printed.find("__________", at)) != std::string::npos; at += 10)
    ++zeros;
  EXPECT_EQ(zeros, 45u);

  // No line values at all: the page prints with every amount zero.
  std::string stateText = serializeSharedState(altminState());
  json withoutValues = json::parse(stateText);
  withoutValues.erase("returnLineValues");
  ScratchClient client;
  result = client.runWithStateText("QZP6251", withoutValues.dump());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), kPageLines);
  EXPECT_EQ(lines[kLine1].substr(69), "__________");
  EXPECT_EQ(lines[73].substr(69), "__________");
}

TEST(Form6251Test, LineValuesThatAreNotNumbersMakeTheStateFileUnusable) {
  struct BadCase {
    const char* name;
    json lineValues;
    const char* problem;  // what the message names
  };
  const BadCase cases[] = {
      {"a number as text", {{"700", 1.0}, {"705", "1875.50"}}, "\"returnLineValues.705\" must be a number"},
      {"null", {{"748", nullptr}}, "\"returnLineValues.748\" must be a number"},
      {"true", {{"712", true}}, "\"returnLineValues.712\" must be a number"},
      {"a list", {{"700", json::array({1, 2})}}, "\"returnLineValues.700\" must be a number"},
      {"an entry number with letters", {{"7OO", 1.0}}, "key \"7OO\" is not an entry number"},
      {"a negative entry number", {{"-700", 1.0}}, "key \"-700\" is not an entry number"},
      {"a list for the table", json::array({1.0, 2.0}), "\"returnLineValues\" must be an object"},
  };
  for (const BadCase& test : cases) {
    SCOPED_TRACE(test.name);
    json state = json::parse(serializeSharedState(altminState()));
    state["returnLineValues"] = test.lineValues;
    const std::string stateText = state.dump();
    ScratchClient client;
    ModuleResult result = client.runWithStateText("QZP6251", stateText);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errors.find(test.problem), std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find("QZP6251"), std::string::npos) << result.errors;
    // Nothing printed, nothing opened, the state file as it was.
    EXPECT_FALSE(result.outputExists);
    EXPECT_EQ(client.readFile("qzstate.json"), stateText);
  }
}

TEST(Form6251Test, DeviceThatFailsToOpenIsReported) {
  // The handler is armed before the device is opened.
  ScratchClient client;
  client.writeFile("devices.json", R"({"LPT1:": "out.prn"})");
  SharedState state = altminState();
  state.outputDevice = "LPT9:";
  state.returnModule = "";
  ModuleResult result =
      client.runWithStateText("QZP6251", serializeSharedState(state), "QZDEVICES=devices.json");
  EXPECT_EQ(result.exitStatus, 1) << result.errors;
  EXPECT_NE(result.errors.find(reportLine("QZP6251", 68, 0, "Device unavailable")), std::string::npos) << result.errors;
  EXPECT_FALSE(result.outputExists);
  EXPECT_EQ(result.state.moduleName, "QZP6251");

  // The same device table with the printer it names: the page goes there.
  state.outputDevice = "LPT1:";
  result = client.runWithStateText("QZP6251", serializeSharedState(state), "QZDEVICES=devices.json");
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.printed, runOn(altminState()).printed);
}

}  // namespace
}  // namespace qz
