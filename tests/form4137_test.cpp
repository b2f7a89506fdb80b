// QZP4137 end to end: the tip form and its Schedule U, the second copy and
// whose each copy is, the footer that the line width ends, the screen
// pauses, the directory scan that takes the last "TIP" entry, and damaged
// client files.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/terminal_run.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

// Each copy is 72 lines and a form feed; the form feed of copy 1 opens the
// first (empty) line of copy 2.
constexpr std::size_t kCopyLines = 72;

json tips() { return sample("tips.json"); }

json tipsWith(const json& fields) { return sampleWith("tips.json", fields); }

ModuleResult runTips(const json& description, SharedState (*adjust)(SharedState) = nullptr) {
  ScratchClient client;
  client.write(description);
  SharedState state = client.state();
  if (adjust) state = adjust(state);
  return client.run("QZP4137", state);
}

// Line k (from 1) of copy c (from 1) of a page cut into lines.
const std::string& copyLine(const std::vector<std::string>& lines, int copy, int k) {
  return lines.at(static_cast<std::size_t>(copy - 1) * kCopyLines + static_cast<std::size_t>(k - 1));
}

TEST(Form4137Test, PrintsTheSampleClientsPage) {
  ScratchClient client;
  client.write(tips());
  // Short visible texts: the footer keeps its line in the 135 columns.
  SharedState state = visibleWideLines(client.state(), "<W", ">");
  state.amountPattern = "###";
  ModuleResult result = client.run("QZP4137", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.state.moduleName, "QZP4137");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
  EXPECT_EQ(result.state.tipModuleMarker, 2);
  // The last text cut through trimmedLength is copy 2's third employer
  // name, whether copy 2 prints or not.
  EXPECT_EQ(result.state.fieldText, "Lighthouse Catering Co." + std::string(21, ' '));
  EXPECT_EQ(result.state.fieldLength, 23);
}

TEST(Form4137Test, SecondCopyAndTheOwnerOfEachCopy) {
  struct CopyCase {
    const char* name;
    json fields;      // changes to the sample's record
    bool copy2;       // copy 2 is printed
    bool copy1Spouse; // copy 1 is the spouse's
    bool copy2Spouse;
  };
  const json noNames = {{"copy2EmployerName1", ""}, {"copy2EmployerName2", ""}, {"copy2EmployerName3", ""}};
  auto with = [](json base, const json& more) {
    base.update(more);
    return base;
  };
  const CopyCase cases[] = {
      {"the sample", json::object(), true, false, true},
      {"line 8 zero", {{"copy2Amount8", 0.0}}, false, false, true},
      {"line 8 below a cent", {{"copy2Amount8", 0.004}}, false, false, true},
      {"line 8 negative below a cent", {{"copy2Amount8", -0.006}}, false, false, true},
      {"line 8 one cent", {{"copy2Amount8", 0.01}}, true, false, true},
      {"line 8 negative", {{"copy2Amount8", -12.5}}, true, false, true},
      {"nothing names the copy", with(noNames, {{"copy2OwnerFlag", " "}}), false, false, false},
      {"the owner flag alone", with(noNames, {{"copy2OwnerFlag", "S"}}), true, false, true},
      {"a taxpayer's flag alone", with(noNames, {{"copy2OwnerFlag", "X"}}), true, false, false},
      {"the third employer alone",
       {{"copy2OwnerFlag", " "}, {"copy2EmployerName1", ""}, {"copy2EmployerName2", ""}}, true, false,
       false},
      {"lower-case s", {{"copy2OwnerFlag", "s"}, {"copy1OwnerFlag", "S"}}, true, true, false},
      {"a byte beyond ASCII", {{"copy2OwnerFlag", "Ç"}, {"copy1OwnerFlag", " "}}, true, false, false},
      {"both the spouse's", {{"copy1OwnerFlag", "S"}}, true, true, true},
      {"copy 1 all blank is still printed",
       {{"copy1OwnerFlag", " "}, {"copy1EmployerName1", ""}, {"copy1EmployerName2", ""},
        {"copy1Amount8", 0.0}, {"copy2Amount8", 0.0}},
       false, false, true},
  };
  const std::string bar = cp437("│");
  for (const CopyCase& test : cases) {
    SCOPED_TRACE(test.name);
    ModuleResult result = runTips(tipsWith(test.fields));
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> lines = linesOf(result.printed);
    ASSERT_EQ(lines.size(), (test.copy2 ? 2 : 1) * kCopyLines + 1);
    EXPECT_EQ(lines.back(), "\f");
    const bool spouses[] = {test.copy1Spouse, test.copy2Spouse};
    for (int copy = 1; copy <= (test.copy2 ? 2 : 1); ++copy) {
      SCOPED_TRACE("copy " + std::to_string(copy));
      const bool spouse = spouses[copy - 1];
      const std::string name = spouse ? "Caspar T. Quennell" : "Rosalind M. Quennell";
      const std::string ssn = spouse ? "318-44-5921" : "318-44-2076";
      const std::string occupation = spouse ? "Bell captain" : "Waitress";
      EXPECT_EQ(copyLine(lines, copy, 10), name + std::string(48 - name.size(), ' ') + bar + " " + ssn);
      EXPECT_EQ(copyLine(lines, copy, 56),
                " " + name + std::string(47 - name.size(), ' ') + bar + " " + ssn);
      EXPECT_EQ(copyLine(lines, copy, 59), " 7 Driftwood Lane, Apt. 3B" + std::string(15, ' ') + bar + " " +
                                               occupation);
    }
  }
}

TEST(Form4137Test, AmountsSitInTheirCells) {
  // Copy 2 of the sample: a negative amount, a negative one below 1, and
  // line 9 again on the Schedule U.
  ModuleResult result = runTips(tips());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 2 * kCopyLines + 1);
  struct Cell {
    int line;
    std::size_t column;  // from 1
    const char* text;
  };
  const Cell cells[] = {
      {19, 70, "     2,950"}, {20, 70, "     2,210"}, {21, 70, "       740"}, {23, 70, "<      46>"},
      {24, 70, "       785"}, {26, 56, "<       0>"}, {30, 56, "    22,875"}, {34, 70, "    25,401"},
      {36, 70, "       692"}, {37, 70, "        52"}, {65, 70, "       692"},
  };
  for (const Cell& cell : cells) {
    const std::string& line = copyLine(lines, 2, cell.line);
    SCOPED_TRACE("copy 2, line " + std::to_string(cell.line) + ": " + line);
    // Counted in CP437 bytes, one per column.
    ASSERT_GE(line.size(), cell.column + 9);
    EXPECT_EQ(line.substr(cell.column - 1, 10), cell.text);
    EXPECT_EQ(line.size(), 79u);
  }
  // The box's rule and the shading stay beside the inner cells.
  EXPECT_EQ(copyLine(lines, 2, 26).substr(65), cp437("│▒▒│          "));
}

TEST(Form4137Test, FooterIsFramedAndTheLineWidthEndsItsLine) {
  const std::string footer =
      "For Paperwork Reduction Act Notice, See Instructions." + std::string(63, ' ') + "Form 4137(1989)";
  const std::string row37(79, ' ');
  // From the footer's line to the first of the two empty lines, and the
  // line end of the first.
  checkFooterCases(
      "QZP4137", tips(),
      cp437("─────────────────────────────────────────────────────────────────┴──┴──────────\r\n"),
      RuleRow::first, FooterExtent::asLongAsExpected,
      {
          {"", "", footer + "\r\n" + row37 + "\r\n\r\n"},
          {"\x1B\x0F", "\x12", "\x1B\x0F" + footer + "\x12\r\n" + row37 + "\r\n\r\n"},
          // Longer texts do not fit beside the footer: wideLineOff starts the
          // next line, and row 37 follows it there.
          {"<W>", "</W>", "<W>" + footer + "\r\n</W>" + row37 + "\r\n\r\n"},
      });
}

// The pause's prompt on the terminal, at row 25.
const char* const kPausePrompt = "\x1b[25;1HPress any key to continue";

// Runs the program on the screen device of a terminal, a key typed at every
// pause: its screen output and the prompts of the pauses in their order.
std::string screenAndConsole(const ScratchClient& client, SharedState state) {
  state.outputDevice = "SCRN:";
  client.writeFile("qzstate.json", serializeSharedState(state));
  TerminalRun run = runOnTerminal(client.folder(), "env QZSTATE=qzstate.json '" QZ_BIN_DIR "/QZP4137'",
                                  std::vector<TerminalStep>(40, {kPausePrompt, " "}), true);
  EXPECT_EQ(run.exitStatus, 0);
  return run.shown;
}

// The number of line ends between one pause and the next.
std::vector<int> linesBetweenPauses(const std::string& screen) {
  const std::string prompt = kPausePrompt;
  std::vector<int> counts;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = screen.find(prompt, start);
    std::size_t end = at == std::string::npos ? screen.size() : at;
    int count = 0;
    for (std::size_t i = start; (i = screen.find("\r\n", i)) < end; i += 2) ++count;
    counts.push_back(count);
    if (at == std::string::npos) return counts;
    start = at + prompt.size();
  }
}

TEST(Form4137Test, ThreeScreenPausesPerCopyOnTheScreenOnly) {
  // After line 4 (output line 23), after line 10 (37), after the Schedule U
  // (72), before the form feed.
  ScratchClient client;
  client.write(tips());
  EXPECT_EQ(linesBetweenPauses(screenAndConsole(client, client.state())),
            (std::vector<int>{23, 14, 35, 23, 14, 35, 0}));
  client.write(tipsWith({{"copy2Amount8", 0.0}}));
  const std::string oneCopy = screenAndConsole(client, client.state());
  EXPECT_EQ(linesBetweenPauses(oneCopy), (std::vector<int>{23, 14, 35, 0}));
  EXPECT_EQ(oneCopy.substr(oneCopy.size() - 1), "\f");

  // A printer: no pause, nothing on the console.
  ModuleResult printed = client.run("QZP4137", client.state());
  EXPECT_EQ(printed.exitStatus, 0);
  EXPECT_EQ(printed.errors, "");
  // Nor for a device name that only resembles the screen's.
  SharedState state = client.state();
  state.outputDevice = "scrn.prn";
  EXPECT_EQ(client.run("QZP4137", state).errors, "");
}

TEST(Form4137Test, TheLastTipEntryOfTheDirectoryWins) {
  // Two tip records (3 and 4). The first entry ends its chain, the last
  // points back into the directory: the scan follows neither and takes the
  // last entry's record.
  json description = tips();
  json later = description["forms"][0];
  later["fields"]["copy1Amount1"] = 777.0;
  description["forms"].push_back(later);
  ScratchClient client;
  client.write(description);
  withDirectory("4", {directoryRecord("TIP", "1", "3", "0"), directoryRecord("ET ", "1", "3", "0"),
                      directoryRecord("TIP", "2", "4", "2")})(client);
  ModuleResult result = client.run("QZP4137", client.state());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 2 * kCopyLines + 1);
  EXPECT_EQ(lines[18].substr(69), "       777");

  // An entry past directorySize is not looked at.
  withDirectory("3", {directoryRecord("TIP", "1", "3", "0"), directoryRecord("ET ", "1", "3", "0"),
                      directoryRecord("TIP", "2", "4", "0")})(client);
  lines = linesOf(client.run("QZP4137", client.state()).printed);
  ASSERT_EQ(lines.size(), 2 * kCopyLines + 1);
  EXPECT_EQ(lines[18].substr(69), "     4,812");
}

TEST(Form4137Test, EmptyFieldsKeepTheirLines) {
  json description = tipsWith({{"copy1EmployerName1", ""}, {"copy1EmployerName2", ""}});
  description["clientRecord"] = {{"streetAddress", ""}, {"city", ""}, {"state", ""}, {"zipCode", ""}};
  ScratchClient client;
  client.write(description);
  SharedState state = client.state();
  state.taxpayerName = "";
  state.taxpayerSsn = "";
  state.taxpayerOccupation = "";
  ModuleResult result = client.run("QZP4137", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 2 * kCopyLines + 1);
  const std::string bar = cp437("│");
  EXPECT_EQ(lines[9], std::string(48, ' ') + bar + " ");
  for (int k = 12; k <= 14; ++k) EXPECT_EQ(lines[static_cast<std::size_t>(k)], "  ");
  EXPECT_EQ(lines[55], std::string(48, ' ') + bar + " ");
  EXPECT_EQ(lines[58], std::string(41, ' ') + bar + " ");
  EXPECT_EQ(lines[61], " ,  ");
}

TEST(Form4137Test, ANameThatReachesTheRuleContinuesOnTheNextLine) {
  ScratchClient client;
  client.write(tips());
  SharedState state = client.state();
  state.taxpayerName = "Rosalind Margarethe Quennell-Abernathy of Port Al";  // 49
  ModuleResult result = client.run("QZP4137", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 2 * kCopyLines + 3);
  const std::string bar = cp437("│");
  EXPECT_EQ(lines[9], state.taxpayerName);
  EXPECT_EQ(lines[10], std::string(48, ' ') + bar + " 318-44-2076");
  EXPECT_EQ(lines[56], " " + state.taxpayerName);
  EXPECT_EQ(lines[57], std::string(48, ' ') + bar + " 318-44-2076");
}

// The record of the sample's form (return data record 3) replaced in the
// client's files.
std::function<void(ScratchClient&)> withTipRecord(std::function<void(std::string&)> change) {
  return [=](ScratchClient& c) {
    std::string data = c.readFile("CLIENT.CLI");
    std::string record = data.substr(2 * 512, 512);
    change(record);
    c.writeFile("CLIENT.CLI", data.replace(2 * 512, 512, record));
  };
}

TEST(Form4137Test, DamagedFilesEndInAReportOrTheDefinedOutcome) {
  const std::vector<DamageCase> cases = {
      // No "TIP" entry: the device is opened and left empty.
      {.name = "entry beyond directorySize", .damage = withDirectory("1", {directoryRecord("TIP", "1", "3", "0")})},
      // The client record is read whether the form is there or not.
      {.name = "client record cut short", .damage = withReturnDataCutTo(300), .reportText = reportLine("QZP4137", 62, 0, "Input past end of file")},
      {.name = "return data empty, no tip form", .damage = [](ScratchClient& c) {
         withDirectory("2", {directoryRecord("ET ", "1", "3", "0")})(c);
         withReturnDataCutTo(0)(c);
       }, .reportText = reportLine("QZP4137", 62, 0, "Input past end of file")},
      {.name = "directory shorter than its size", .damage = withDirectory("5", {directoryRecord("TIP", "1", "3", "0")}), .reportText = reportLine("QZP4137", 62, 0, "Input past end of file")},
      // The address is read before the directory: its failure is the one
      // reported.
      {.name = "return data missing and directory shorter than its size", .damage = [](ScratchClient& c) {
         withDirectory("5", {directoryRecord("TIP", "1", "3", "0")})(c);
         withoutFile("CLIENT.CLI")(c);
       }, .reportText = reportLine("QZP4137", 53, 0, "File not found")},
      // The device is opened before the client's files are read.
      {.name = "printer missing and client record cut short", .damage = withReturnDataCutTo(300), .device = "LPT9:", .reportText = reportLine("QZP4137", 68, 0, "Device unavailable"), .output = Output::none},
      // Blank-filled halves: their amounts read as 0, their texts as empty;
      // copy 1 prints, copy 2 does not.
      {.name = "record all blanks", .damage = withTipRecord([](std::string& r) { r.assign(512, ' '); }), .device = "LPT1:", .output = Output::printed},
      {.name = "second half blanks", .damage = withTipRecord([](std::string& r) { r.replace(256, 256, 256, ' '); }), .device = "LPT1:", .output = Output::printed},
      {.name = "record all zero bytes", .damage = withTipRecord([](std::string& r) { r.assign(512, '\0'); }), .device = "LPT1:", .output = Output::printed},
      {.name = "files named in other letter cases", .damage = withFileNamesInOtherCases(), .device = "LPT1:", .output = Output::printed},
  };
  checkDamageCases("QZP4137", tips(), cases, [](const DamageCase& test, const ModuleResult& result) {
    EXPECT_EQ(result.state.tipModuleMarker, 2);
    const std::string name(test.name);
    // The address was cut through trimmedLength before the directory
    // failed: the ZIP code is the last text it saw.
    if (name == "directory shorter than its size") {
      EXPECT_EQ(result.state.fieldText, "04998     ");
      EXPECT_EQ(result.state.fieldLength, 5);
    }
    if (!(test.output == Output::printed)) return;
    std::vector<std::string> lines = linesOf(result.printed);
    if (name == "files named in other letter cases") {
      EXPECT_EQ(lines.size(), 2 * kCopyLines + 1);
      return;
    }
    ASSERT_EQ(lines.size(), kCopyLines + 1);
    EXPECT_EQ(lines[9].substr(0, 20), "Rosalind M. Quennell");
    if (name == "second half blanks") {
      EXPECT_EQ(lines[18].substr(69), "     4,812");
      return;
    }
    for (std::size_t k : {18, 19, 20, 22, 23, 33, 35, 36, 64})
      EXPECT_EQ(lines[k].substr(69), std::string(10, '_')) << "line " << k + 1;
    for (std::size_t k : {25, 29}) EXPECT_EQ(lines[k].substr(55, 10), std::string(10, '_'));
    // Names are cut at their trailing blanks only: zero bytes stay.
    const std::string noName = name == "record all zero bytes" ? "  " + std::string(44, '\0') : "  ";
    for (std::size_t k : {12, 13, 14}) EXPECT_EQ(lines[k], noName);
  });
}

}  // namespace
}  // namespace qz
