// QZP1040Z end to end: the single filer's page from the return's line
// values, its check marks and the moves of the name and address lines, the
// run modes, and what damaged client files and state files lead to (its
// printer errors, reported without a terminal as every module's are, are
// in tests/module_exit_test.cpp). Also QZMAIN's dependents
// record, which this module reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "frame/client_files.h"
#include "platform/cp437.h"
#include "description/client_description.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

constexpr std::size_t kPageLines = 79;  // line ends on the page, then the form feed

json single() { return sample("single.json"); }

// Output lines (from 0) of the rows that carry the marks and the amounts.
constexpr std::size_t kNameLine = 10;
constexpr std::size_t kCampaignFundLine = 18;
constexpr std::size_t kDependentYesLine = 36;
constexpr std::size_t kDependentNoLine = 38;
// Form lines 1 to 9, and the entries of returnLineValues they print.
constexpr std::size_t kAmountLines[] = {24, 28, 32, 39, 43, 47, 53, 57, 63};
constexpr int kAmountEntries[] = {1, 202, 38, 46, 51, 105, 55, 117, 120};

// The cells of form lines 1 to 9 (all from column 71 on).
std::vector<std::string> amountCells(const std::vector<std::string>& lines) {
  std::vector<std::string> cells;
  for (std::size_t at : kAmountLines)
    cells.push_back(at < lines.size() && lines[at].size() >= 70 ? lines[at].substr(70) : "");
  return cells;
}

ModuleResult printed(const json& description, const SharedState* given = nullptr) {
  ScratchClient client;
  client.write(description);
  return client.run("QZP1040Z", given ? *given : client.state());
}

TEST(Form1040ezTest, PrintsTheSampleClientsPage) {
  ScratchClient client;
  client.write(single());
  // One-character wide-line texts, like the printers' own, keep the 133
  // columns of the footer within the 135 of the line.
  SharedState state = visibleWideLines(client.state(), "{", "}");
  state.printerCodes[emphasisOn] = "<E>";
  state.printerCodes[emphasisOff] = "</E>";
  state.printerCodes[spareCodeOn] = "<SPARE>";
  state.printerCodes[printerStart] = "<START>";
  state.instanceCount = 7;
  state.entryIndex = 9;
  ModuleResult result = client.run("QZP1040Z", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  // The neighbours of the nine entries are never printed, nor the texts
  // the form does not send.
  for (const char* figure : {"999,99", "<SPARE>", "<START>"})
    EXPECT_EQ(result.printed.find(figure), std::string::npos) << figure;
  EXPECT_EQ(result.state.moduleName, "QZP1040Z");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
  EXPECT_EQ(result.state.instanceCount, 7);
  EXPECT_EQ(result.state.entryIndex, 9);
  // Every field of the dependents record went through trimmedLength: the
  // last one, field 58, is what the state holds.
  EXPECT_EQ(result.state.fieldText, "N");
  EXPECT_EQ(result.state.fieldLength, 1);
}

TEST(Form1040ezTest, CheckMarksFollowTheAnswers) {
  struct MarkCase {
    const char* campaignFund;  // the client record's one-character field
    const char* claimed;       // claimedAsDependent in the state
    int fundColumn;            // where the campaign fund "X" goes
    char yesBox;               // line 4, row 32
    char noBox;                // line 4, row 34
  };
  const MarkCase cases[] = {
      {"Y", "Y", 73, 'X', ' '},  {"N", "N", 77, ' ', 'X'},  {" ", "", 77, ' ', 'X'},
      {"y", "y", 77, ' ', 'X'},  {"X", "Y ", 77, ' ', 'X'}, {"1", "YES", 77, ' ', 'X'},
      {"Y", "N", 73, ' ', 'X'},  {"N", "Y", 77, 'X', ' '},
  };
  for (const MarkCase& test : cases) {
    SCOPED_TRACE(std::string("campaign fund \"") + test.campaignFund + "\", claimed \"" +
                 test.claimed + "\"");
    json description = single();
    description["clientRecord"]["campaignFund"] = test.campaignFund;
    description["state"]["claimedAsDependent"] = test.claimed;
    ModuleResult result = printed(description);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> lines = linesOf(result.printed);
    ASSERT_EQ(lines.size(), kPageLines + 1);
    std::string fund = cp437("        Presidential Election Campaign Fund                           │   │   │");
    fund[static_cast<std::size_t>(test.fundColumn - 1)] = 'X';
    EXPECT_EQ(lines[kCampaignFundLine], fund);
    EXPECT_EQ(lines[kDependentYesLine],
              cp437("MUST        │") + test.yesBox + cp437(" │ Yes. Do Worksheet and enter amount from line E."));
    EXPECT_EQ(lines[kDependentNoLine],
              cp437("Yes or      │") + test.noBox + cp437(" │ No.  Enter $5100.  This is the total of your"));
  }
}

TEST(Form1040ezTest, NameAndAddressMoveToTheirColumns) {
  const std::string pad8(8, ' ');
  struct MoveCase {
    const char* what;
    std::string name;
    std::string street;
    std::vector<std::string> lines;  // from the name line on, four lines
  };
  const std::string name49(49, 'N');  // ends in column 57
  const std::string name50(50, 'M');  // ends in column 58: "Your SSN" one line lower
  const std::string street35(35, 'S');  // the widest street field
  const MoveCase cases[] = {
      {"short", "Ann Lee", "1 A St",
       {pad8 + "Ann Lee" + std::string(42, ' ') + "Your SSN",
        pad8 + "1 A St" + std::string(43, ' ') + "527-61-0389", pad8 + "Port Casimir, OR 97999-1040",
        " "}},
      {"name to column 57", name49, street35,
       {pad8 + name49 + "Your SSN", pad8 + street35 + std::string(14, ' ') + "527-61-0389",
        pad8 + "Port Casimir, OR 97999-1040", " "}},
      {"name to column 58", name50, "",
       {pad8 + name50, std::string(57, ' ') + "Your SSN", std::string(57, ' ') + "527-61-0389",
        pad8 + "Port Casimir, OR 97999-1040"}},
      {"no name, no street", "", "",
       {std::string(57, ' ') + "Your SSN", std::string(57, ' ') + "527-61-0389",
        pad8 + "Port Casimir, OR 97999-1040", " "}},
  };
  for (const MoveCase& test : cases) {
    SCOPED_TRACE(test.what);
    json description = single();
    description["state"]["taxpayerName"] = test.name;
    description["clientRecord"]["streetAddress"] = test.street;
    ModuleResult result = printed(description);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> lines = linesOf(result.printed);
    ASSERT_GE(lines.size(), kNameLine + 4);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(lines[kNameLine + k], test.lines[k]) << "line " << k;
  }
}

TEST(Form1040ezTest, AmountsPrintFromTheLineValuesAsTheyAre) {
  // Not zeroed below a cent: the values are not read from a record. Each is narrowed
  // to single precision first.
  struct AmountCase {
    double value;
    std::string cell;
  };
  const AmountCase cases[] = {
      {0.0, "__________"},     {0.004, "         0"},     {-0.3, "<       0>"},
      {-1234.5, "<    1235>"}, {33554435.0, "33,554,436"}, {123456789.0, "%123,456,792"},
  };
  for (const AmountCase& test : cases) {
    SCOPED_TRACE(test.value);
    json description = single();
    for (int entry : kAmountEntries)
      description["state"]["returnLineValues"][std::to_string(entry)] = test.value;
    ModuleResult result = printed(description);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> lines = linesOf(result.printed);
    ASSERT_EQ(lines.size(), kPageLines + 1);
    EXPECT_EQ(amountCells(lines), std::vector<std::string>(9, test.cell));
  }
}

TEST(Form1040ezTest, EntriesTheStateLacksPrintAsZero) {
  json description = single();
  description["state"]["returnLineValues"] = {{"1", 18432.5}, {"120", -41.5}};
  ModuleResult result = printed(description);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), kPageLines + 1);
  const std::vector<std::string> expected = {"    18,433", "__________", "__________",
                                             "__________", "__________", "__________",
                                             "__________", "__________", "<      42>"};
  EXPECT_EQ(amountCells(lines), expected);
}

TEST(Form1040ezTest, SilentModeStillReadsBothRecords) {
  // The run-mode table shows what is printed; the state shows the records
  // were read: the last text cut through trimmedLength is record 2's.
  ScratchClient client;
  client.write(single());
  SharedState state = client.state();
  state.runMode = 3;
  ModuleResult silent = client.run("QZP1040Z", state);
  EXPECT_EQ(silent.exitStatus, 0) << silent.errors;
  EXPECT_EQ(silent.printed, "");
  EXPECT_EQ(silent.state.fieldText, "N");
}

TEST(Form1040ezTest, DamagedClientFilesAreReported) {
  const std::vector<DamageCase> cases = {
      // The directory is not used: whatever it holds, the form prints.
      {.name = "directory of garbage", .damage = [](ScratchClient& c) { c.writeFile("CLIENT.FOR", "\x01\xFFgarbage"); }, .output = Output::printed},
      // The device is opened first, the records read after: a record that
      // is missing is reported and the page stays empty.
      {.name = "return data empty: no record 1", .damage = withReturnDataCutTo(0), .reportText = reportLine("QZP1040Z", 62, 0, "Input past end of file")},
      {.name = "record 1 only partly there", .damage = withReturnDataCutTo(300), .reportText = reportLine("QZP1040Z", 62, 0, "Input past end of file")},
      {.name = "no record 2", .damage = withReturnDataCutTo(512), .reportText = reportLine("QZP1040Z", 62, 0, "Input past end of file")},
      {.name = "record 2 only partly there", .damage = withReturnDataCutTo(1023), .reportText = reportLine("QZP1040Z", 62, 0, "Input past end of file")},
  };
  checkDamageCases("QZP1040Z", single(), cases);
}

TEST(Form1040ezTest, UnusableLineValuesStopTheRunBeforeAnything) {
  ScratchClient client;
  client.write(single());
  const std::string goodState = serializeSharedState(client.state());
  auto withLineValues = [&goodState](const json& values) {
    json root = json::parse(goodState);
    root["returnLineValues"] = values;
    return root.dump(2);
  };
  // A number beyond the double range cannot be made with a json value.
  std::string tooBig = withLineValues({{"1", 2.5}});
  tooBig.replace(tooBig.find("2.5"), 3, "1e400");
  struct StateCase {
    const char* what;
    std::string text;
    const char* message;
  };
  const StateCase cases[] = {
      {"a text for a number", withLineValues({{"1", "18432.5"}, {"202", 287.44}}),
       "returnLineValues.1"},
      {"null", withLineValues({{"1", 18432.5}, {"202", nullptr}}), "returnLineValues.202"},
      {"an entry that is not a number", withLineValues({{"1", 18432.5}, {"one", 2.0}}), "\"one\""},
      {"an entry beyond the table", withLineValues({{"32768", 1.0}}), "\"32768\""},
      {"a list", withLineValues(json::array({18432.5, 287.44})),
       "\"returnLineValues\" must be an object"},
      {"a number beyond the double range", tooBig, "1e400"},
  };
  for (const StateCase& test : cases) {
    SCOPED_TRACE(test.what);
    const std::string& text = test.text;
    std::map<std::string, std::string> before;
    for (const char* name : {"CLIENT.FOR", "CLIENT.CLI"}) before[name] = client.readFile(name);
    ModuleResult result = client.runWithStateText("QZP1040Z", text);
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errors.find(test.message), std::string::npos) << result.errors;
    EXPECT_FALSE(result.outputExists);
    EXPECT_EQ(client.readFile("qzstate.json"), text);  // left as it was
    for (const auto& [name, bytes] : before) EXPECT_EQ(client.readFile(name), bytes) << name;
  }
}

TEST(DependentsRecordTest, QzmainWritesItByNamedFieldsOrAsZeros) {
  EXPECT_EQ(kDependentsFields[57].end(), kReturnRecordLength);
  for (std::size_t k = 1; k < std::size(kDependentsFields); ++k)
    EXPECT_EQ(kDependentsFields[k].offset, kDependentsFields[k - 1].end()) << k;

  ScratchClient client;
  client.write(json::parse(R"({"dependents": {"field1": "Ottoline", "field6": "Bram",
                                              "field50": "07", "field58": "Z"}})"));
  std::string data = client.readFile("CLIENT.CLI");
  ASSERT_EQ(data.size(), 2u * 512);
  std::string record2 = data.substr(512);
  EXPECT_EQ(record2.substr(0, 25), "Ottoline" + std::string(17, ' '));
  EXPECT_EQ(record2.substr(50, 4), "Bram");
  EXPECT_EQ(record2.substr(498, 2), "07");
  EXPECT_EQ(record2[511], 'Z');
  EXPECT_EQ(record2.substr(25, 25), std::string(25, ' '));  // fields not given are blank

  ScratchClient plain;
  plain.write(json::parse(R"({"clientRecord": {"city": "Millbrook"}})"));
  EXPECT_EQ(plain.readFile("CLIENT.CLI").substr(512), std::string(512, '\0'));

  ScratchClient wrong;
  EXPECT_THROW(wrong.write(json::parse(R"({"dependents": {"field59": "X"}})")), Refusal);
  EXPECT_THROW(wrong.write(json::parse(R"({"dependents": {"field2": "XY"}})")), Refusal);
}

}  // namespace
}  // namespace qz
