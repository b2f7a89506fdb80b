// QZPEST end to end: the blank worksheet and amended schedule with their two
// split heading rows, the four vouchers (due dates, payments as stored, the
// names, the address and the spouse's number of a joint return only), the
// two pages and their two form feeds, instanceCount, the run modes, and
// damaged client files: the client record is read even for a return without
// the form.

#include <functional>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

json estimated() { return sample("estimated.json"); }

json estimatedWith(const json& fields) { return sampleWith("estimated.json", fields); }

// Output lines (from 0) of the k-th voucher's amount line and city line;
// the last element of linesOf holds what follows the last line end.
constexpr std::size_t kPageOneVoucherStart = 55;  // row 50 of voucher 1
constexpr std::size_t kVoucherLines = 25;         // three empty lines, then 22 rows
constexpr std::size_t kAmountLineOffset = 13;     // from the voucher's row 50
constexpr std::size_t kCityLineOffset = 17;
constexpr std::size_t kPrintedLines = kPageOneVoucherStart + 22 + 3 * kVoucherLines + 1;

std::size_t voucherStart(int k) {
  return kPageOneVoucherStart + static_cast<std::size_t>(k - 1) * kVoucherLines;
}

struct Printed {
  ModuleResult result;
  std::vector<std::string> lines;
};

Printed printedFor(const json& description, const std::function<SharedState(SharedState)>& adjust = {}) {
  ScratchClient client;
  client.write(description);
  SharedState state = client.state();
  if (adjust) state = adjust(state);
  Printed printed{client.run("QZPEST", state), {}};
  EXPECT_EQ(printed.result.exitStatus, 0) << printed.result.errors;
  EXPECT_EQ(printed.result.errors, "");
  printed.lines = linesOf(printed.result.printed);
  return printed;
}

TEST(EstimatedTaxTest, PrintsTheSampleClientsPapers) {
  ScratchClient client;
  client.write(estimated());
  SharedState state = visibleWideLines(client.state());
  state.amountPattern = "###";  // the module sets its own
  state.instanceCount = 7;
  state.entryIndex = 5;
  ModuleResult result = client.run("QZPEST", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");

  // Two pages, two form feeds: one after voucher 1, one at the very end.
  EXPECT_EQ(std::count(result.printed.begin(), result.printed.end(), '\f'), 2);
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), kPrintedLines);
  EXPECT_EQ(lines[voucherStart(2) - 3], "\f");  // page 2 starts with its three empty lines
  EXPECT_EQ(lines.back(), "\f");
  // The two heading rows split before their wide part.
  EXPECT_EQ(lines[4], "1989 Estimated Tax Worksheet <W>(keep for your records- Do not send to "
                      "Internal Revenue Service)</W>");
  EXPECT_EQ(lines[41], "Ammended Estimated Tax Schedule<W> (use if your estimated tax changes "
                       "during the year)</W>");
  // Only amounts 12 to 15 are printed; the others are read and ignored.
  for (const char* figure : {"61,000", "53,600", "8,433", "9,485", "9,031"})
    EXPECT_EQ(result.printed.find(figure), std::string::npos) << figure;
  EXPECT_EQ(result.state.moduleName, "QZPEST");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
  EXPECT_EQ(result.state.instanceCount, 1);
  EXPECT_EQ(result.state.entryIndex, 1);
}

TEST(EstimatedTaxTest, VoucherLinesCarryTheDueDatePaymentNamesAndAddress) {
  // Payments as stored: none zeroed below a cent, narrowed to single precision.
  const json fields = {{"amount12", 0.0}, {"amount13", -150.0}, {"amount14", 0.004},
                       {"amount15", 33554435.0}};
  const char* payments[] = {"__________", "<     150>", "         0", "33,554,436"};
  const char* dueDates[] = {"April 16, 1990)", "June 15, 1991)", "Sept. 17, 1991)", "Jan. 15, 1991)"};
  const std::string bar = cp437("│");
  const std::string names = "Hollis T. & Marguerite A. Wainwright";

  struct StatusCase {
    const char* filingStatus;
    bool spouseNumber;
  };
  const StatusCase statuses[] = {{"2", true}, {"1", false}, {"3", false}, {"", false}, {"2 ", false},
                                 {"02", false}};
  for (const StatusCase& status : statuses) {
    SCOPED_TRACE(std::string("filing status \"") + status.filingStatus + "\"");
    // As the state file gives it: a description takes only the known codes.
    json client = estimatedWith(fields);
    client["state"].erase("filingStatus");
    Printed printed = printedFor(client, [&](SharedState state) {
      state.filingStatus = status.filingStatus;
      return state;
    });
    ASSERT_EQ(printed.lines.size(), kPrintedLines);
    for (int k = 1; k <= 4; ++k) {
      SCOPED_TRACE("voucher " + std::to_string(k));
      const std::size_t start = voucherStart(k);
      EXPECT_EQ(printed.lines[start + 7], cp437("check or money order.  Please do not send cash.          │ Due ") +
                                              dueDates[k - 1]);
      EXPECT_EQ(printed.lines[start + kAmountLineOffset],
                std::string(" $") + payments[k - 1] + std::string(8, ' ') + bar + "  " + names +
                    std::string(7, ' ') + bar + " 402-18-6653");
      EXPECT_EQ(printed.lines[start + kAmountLineOffset + 2],
                cp437("2 Fiscal year filers│  117 Lantern Wharf Lane, Apt. 3             │Spouse's SSN"));
      EXPECT_EQ(printed.lines[start + kCityLineOffset],
                std::string(20, ' ') + bar + "  Gullhaven, ME 04999-2218" + std::string(19, ' ') + bar +
                    " " + (status.spouseNumber ? "402-18-9071" : ""));
    }
  }
}

TEST(EstimatedTaxTest, LongNamesAndWideAmountsMoveOnToTheirColumnOnANewLine) {
  json client = estimatedWith({{"amount12", 123456789.0}});
  const std::string names = "Bartholomew Ignatius & Wilhelmina Rosalind Thistlewood";  // past column 66
  client["state"]["returnNames"] = names;
  client["clientRecord"]["streetAddress"] = "";
  Printed printed = printedFor(client);
  ASSERT_EQ(printed.lines.size(), kPrintedLines + 4);
  const std::string bar = cp437("│");
  const std::size_t at = voucherStart(1) + kAmountLineOffset;
  // The overflowing amount (narrowed to single precision first) grows its
  // line and the rule still sits at column 21.
  EXPECT_EQ(printed.lines[at], " $%123,456,792" + std::string(6, ' ') + bar + "  " + names);
  EXPECT_EQ(printed.lines[at + 1], std::string(66, ' ') + bar + " 402-18-6653");
  // A blank street leaves the row's lead and the rule at 67.
  EXPECT_EQ(printed.lines[at + 3], cp437("2 Fiscal year filers│") + std::string(45, ' ') +
                                       cp437("│Spouse's SSN"));
}

TEST(EstimatedTaxTest, TheLastEntryReachedGivesTheAmountsAndTheInstanceCount) {
  json client = estimated();
  json second = client["forms"][0];
  second["fields"]["amount13"] = 4321.0;
  client["forms"].push_back(second);
  Printed printed = printedFor(client);
  ASSERT_EQ(printed.lines.size(), kPrintedLines);
  EXPECT_EQ(printed.lines[voucherStart(2) + kAmountLineOffset].substr(0, 12), " $     4,321");
  EXPECT_EQ(printed.result.state.instanceCount, 2);
  EXPECT_EQ(printed.result.state.entryIndex, 1);
}

TEST(EstimatedTaxTest, DamagedClientFilesAreReportedOrLeaveNothingPrinted) {
  const std::vector<DamageCase> cases = {
      // No "EST" entry: the device is open, nothing is written to it.
      // The client record is read before the directory's answer counts.
      {.name = "no entry and no return data", .damage = [](ScratchClient& c) {
         withoutFile("CLIENT.CLI")(c);
         withDirectory("2", {directoryRecord("ME ", "1", "3", "0")})(c);
       }, .reportText = reportLine("QZPEST", 53, 0, "File not found")},
      // ... and before the directory is opened: its own fault is not reached.
      {.name = "damaged directory and no return data", .damage = [](ScratchClient& c) {
         withoutFile("CLIENT.CLI")(c);
         withDirectory("9", {directoryRecord("ME ", "1", "3", "0")})(c);
       }, .reportText = reportLine("QZPEST", 53, 0, "File not found")},
      {.name = "record 1 missing: empty return data", .damage = withReturnDataCutTo(0), .reportText = reportLine("QZPEST", 62, 0, "Input past end of file")},
      {.name = "record 1 only partly there", .damage = withReturnDataCutTo(300), .reportText = reportLine("QZPEST", 62, 0, "Input past end of file")},
  };
  checkDamageCases("QZPEST", estimated(), cases, [](const DamageCase& test, const ModuleResult& result) {
    if ((test.output == Output::printed)) {
      EXPECT_EQ(linesOf(result.printed).size(), kPrintedLines);
    }
    if (!(test.output == Output::printed) && (test.output != Output::none) && test.reportText.empty()) {
      EXPECT_EQ(result.state.instanceCount, 1);
    }
  });
}

}  // namespace
}  // namespace qz
