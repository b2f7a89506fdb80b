// The common run of a form page and the departures a module declares in its
// FormInfo: when the device opens, whether silent mode prints, the cent
// rule, the directory search, instanceCount and entryIndex. Each is checked
// here once, on a small test form, in process.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "errors/run_time_error.h"
#include "frame/module_run.h"
#include "platform/console.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using testing::ScratchClient;

constexpr std::string_view kTestLines[] = {"line1", "line2", "line3"};
// One field of three eight-byte elements, each tied to a line name, so amounts 1 to 3 of the form
// come from amount1 to amount3 of the client's record.
constexpr FieldSpec kTestFields[] = {{"amount", 0, 8, FieldKind::mbfDouble, 3, 0, kTestLines}};
constexpr RecordLayout kTestLayout{"Form 2210", "ET ", 512, kTestFields};

const FormText& testText() {
  // The box characters take several bytes each in this source but are printed as one byte: │ as
  // B3, ─ as C4, ┤ as B4. Row and column positions therefore count characters; the ┤ of the third
  // row is column 6.
  static const FormText text{"│Line 1 ─", "Line 2 ", "rule ┤ here"};
  return text;
}

// What the test form's steps saw, for the checks.
struct Seen {
  int beforeFind = 0;            // calls of the step
  bool readAfterBeforeFind = false;
  bool read = false;
  bool printed = false;
  FormEntries entries;
  std::vector<double> amounts;
  std::string columnRule;
  std::string amountPatternAtRead;
};
// runForm builds the form itself through makeForm, so a test holds no pointer to it; the steps
// leave what they saw here instead. It describes the latest run only, because runTestForm resets
// it at the start.
Seen seen;
// Set by a test: the read step fails (error 63) once it has been seen.
bool readFails = false;

class TestForm : public FormPage {
 public:
  using FormPage::FormPage;
  void beforeFind() override { ++seen.beforeFind; }
  void read(const FormEntries& entries) override {
    // True only if beforeFind had run exactly once by now; a missing, late or repeated call leaves
    // it false.
    seen.readAfterBeforeFind = seen.beforeFind == 1;
    seen.read = true;
    seen.entries = entries;
    seen.amountPatternAtRead = state().amountPattern;
    // Thrown after the observations are stored but before the record is read, so a failing run
    // still shows read as true while amounts stays empty.
    if (readFails) throw RunTimeError(err::kBadRecordNumber, "the test's read fails");
    // With runsWithoutEntries this step is also called when nothing was found, and then there is
    // no data record to read.
    if (!entries.found) return;
    setAmounts(readReturnRecord(entries.dataRecord), kTestLayout.field("amount"));
    // Amounts are numbered from 1, so seen.amounts[0] holds amount(1).
    for (int k = 1; k <= amountCount(); ++k) seen.amounts.push_back(amount(k));
  }
  void printForm() override {
    seen.printed = true;
    seen.columnRule = columnRule();
    // Tests that clear formText stop here: printed is already set, but nothing reaches the device.
    if (!hasText()) return;
    printRows(1, 2);
    // Amount 2 is 1234.5, which the ten-character pattern ##,###,### turns into five blanks and
    // 1,235, right behind the text of row 3.
    amountAfterRow(3, amount(2));
  }
};

// One amount record "ET " holding 0.004, 1234.5 and -7.
json testClient() {
  return {{"forms", json::array({{{"form", "ET "},
                                  {"fields", {{"amount1", 0.004}, {"amount2", 1234.5},
                                              {"amount3", -7}}}}})}};
}

struct FormRun {
  SharedState state;   // as the run left it
  bool outputExists;
  std::string printed;
};

// Runs the test form in process; `device` "" prints to the scratch file.
FormRun runTestForm(const ScratchClient& client, const FormInfo& info, SharedState state,
                    const std::string& device = "") {
  seen = Seen{};
  state.outputDevice = device.empty() ? client.path("out.prn") : device;
  // Several tests run the form more than once with the same client. A file left by the previous
  // run would make outputExists true even if this run never opened the device.
  std::filesystem::remove(client.path("out.prn"));
  std::string statePath = client.path("qzstate.json");
  client.writeFile("qzstate.json", serializeSharedState(state));
  VirtualConsole console;
  // The status is not checked because some tests make the run fail on purpose; they look at the
  // state and the report it left.
  runForm(info, makeForm<TestForm>, statePath, console, /*startNext=*/false);
  return {parseSharedState(client.readFile("qzstate.json"), "state"),
          std::filesystem::exists(client.path("out.prn")), client.readFile("out.prn")};
}

FormInfo testInfo() {
  return {.module = {.identity = {.name = "QZPTEST", .title = "a test form"}},
          .formCode = "ET ",
          .lineWidth = 140,
          .formText = testText,
          .columnRule = {.row = 3, .column = 6, .length = 1}};
}

TEST(FormPageTest, TheCommonRunOpensTheDeviceBeforeTheFindAndPrintsTheEntryFound) {
  ScratchClient client;
  client.write(testClient());
  FormRun run = runTestForm(client, testInfo(), client.state());
  EXPECT_TRUE(seen.read);
  EXPECT_TRUE(seen.readAfterBeforeFind);
  EXPECT_TRUE(seen.printed);
  EXPECT_EQ(seen.amountPatternAtRead, "##,###,###");
  EXPECT_EQ(seen.columnRule, "\xB4");  // "┤" of row 3, column 6
  EXPECT_EQ(run.printed, "\xB3Line 1 \xC4\r\nLine 2 \r\nrule \xB4 here     1,235\r\n");

  // A directory without entries: the find now fails, so the read is skipped, while beforeFind and
  // the opening of the device have already happened. That leaves an output file that exists but is
  // empty.
  client.writeFile("CLIENT.FOR", testing::directoryOf("1", {}));
  run = runTestForm(client, testInfo(), client.state());
  EXPECT_FALSE(seen.read);
  EXPECT_EQ(seen.beforeFind, 1) << "the module's step before the find, found or not";
  EXPECT_TRUE(run.outputExists) << "opened before the find";
  EXPECT_EQ(run.printed, "");
}

TEST(FormPageTest, OpeningAfterTheReadLeavesAReturnWithoutTheFormUntouched) {
  ScratchClient client;
  client.write(testClient());
  FormInfo info = testInfo();
  info.outputOpening = OutputOpening::afterRead;
  FormRun run = runTestForm(client, info, client.state());
  // The start-up sets the standard pattern. With afterRead it comes later than the read step,
  // which therefore still sees the empty pattern of the incoming state; in the default order it
  // sees ##,###,###.
  EXPECT_EQ(seen.amountPatternAtRead, "") << "the start-up follows the read";
  EXPECT_TRUE(seen.printed);
  EXPECT_EQ(run.printed, "\xB3Line 1 \xC4\r\nLine 2 \r\nrule \xB4 here     1,235\r\n");

  client.writeFile("CLIENT.FOR", testing::directoryOf("1", {}));
  run = runTestForm(client, info, client.state());
  EXPECT_FALSE(run.outputExists);
  // Without an entry the run ends before the start-up, so neither the file nor the pattern in the
  // state is touched.
  EXPECT_EQ(run.state.amountPattern, "");
}

TEST(FormPageTest, SilentModeSkipsThePrintStepOnlyWhereDeclared) {
  ScratchClient client;
  client.write(testClient());
  SharedState silent = client.state();
  silent.runMode = 3;
  FormInfo info = testInfo();
  info.silentModeSkipsPrinting = true;
  FormRun run = runTestForm(client, info, silent);
  EXPECT_TRUE(seen.read) << "the data is read as usual";
  EXPECT_FALSE(seen.printed);
  EXPECT_TRUE(run.outputExists);
  EXPECT_EQ(run.printed, "");

  // The neighbours of mode 3 must print even with the declaration, so that the skip depends on
  // that one value and not on a range.
  for (int mode : {0, 2, 4}) {
    SharedState other = client.state();
    other.runMode = static_cast<std::int16_t>(mode);
    EXPECT_NE(runTestForm(client, info, other).printed, "") << "run mode " << mode;
  }
  // The same silent state prints once the declaration is gone: neither the mode nor the flag is
  // enough alone.
  info.silentModeSkipsPrinting = false;
  EXPECT_NE(runTestForm(client, info, silent).printed, "");
}

TEST(FormPageTest, PlainCharacterModeTranslatesOnlyWhereHonoured) {
  ScratchClient client;
  client.write(testClient());
  SharedState plain = client.state();
  plain.runMode = 1;
  FormInfo info = testInfo();
  EXPECT_EQ(runTestForm(client, info, plain).printed,
            "|Line 1 -\r\nLine 2 \r\nrule | here     1,235\r\n");
  EXPECT_EQ(seen.columnRule, "|") << "the rule is taken after the translation";
  info.honoursPlainCharacterMode = false;
  EXPECT_EQ(runTestForm(client, info, plain).printed,
            "\xB3Line 1 \xC4\r\nLine 2 \r\nrule \xB4 here     1,235\r\n");
}

TEST(FormPageTest, ZeroingBelowACentIsTheModulesChoice) {
  ScratchClient client;
  client.write(testClient());
  FormInfo info = testInfo();
  runTestForm(client, info, client.state());
  // The 0.004 becomes 0, but -7 stays: the rule goes by the size of the amount, not by a plain
  // comparison with 0.01, which would wipe out negative amounts too.
  EXPECT_EQ(seen.amounts, (std::vector<double>{0.0, 1234.5, -7.0}));
  info.zeroBelowCent = false;
  runTestForm(client, info, client.state());
  ASSERT_EQ(seen.amounts.size(), 3u);
  EXPECT_NEAR(seen.amounts[0], 0.004, 1e-12);
}

TEST(FormPageTest, TheDirectorySearchFollowsTheChainOrScansEveryRecord) {
  ScratchClient client;
  client.write(testClient());
  // Record 2 ends its chain; record 3 holds a later entry of the same code.
  client.writeFile("CLIENT.FOR",
                   testing::directoryOf("3", {testing::directoryRecord("ET ", "1", "3", "0"),
                                              testing::directoryRecord("ET ", "2", "9", "0")}));
  FormInfo info = testInfo();
  info.formText = nullptr;  // nothing printed: only the search matters here
  info.columnRule = {};
  runTestForm(client, info, client.state());
  EXPECT_EQ(seen.entries.dataRecord, 3);
  info.directorySearch = DirectorySearch::scanAll;
  runTestForm(client, info, client.state());
  EXPECT_EQ(seen.entries.dataRecord, 9);
  EXPECT_EQ(seen.entries.count, 2);
}

// Compare the first test, where the same empty directory ends the run before the read. A read step
// of such a form must check entries.found itself.
TEST(FormPageTest, AFormThatRunsWithoutEntriesIsReadAndPrintedAnyway) {
  ScratchClient client;
  client.write(testClient());
  client.writeFile("CLIENT.FOR", testing::directoryOf("1", {}));
  FormInfo info = testInfo();
  info.formText = nullptr;
  info.runsWithoutEntries = true;
  runTestForm(client, info, client.state());
  EXPECT_TRUE(seen.read);
  EXPECT_FALSE(seen.entries.found);
  EXPECT_TRUE(seen.printed);
}

TEST(FormPageTest, InstanceCountingFollowsTheDeclaredPolicy) {
  enum class Read { succeeds, fails };
  struct Case {
    const char* name;
    InstanceCounting counting;
    bool found;
    const char* device;  // "" for the scratch file; LPT9: is in no device table
    Read read;
    int entryIndex;
    int instanceCount;
  };
  using enum InstanceCounting;
  // The entry found names instance 4. lastInstanceNumber sets index 1 and count 4 before the read,
  // so a failing read keeps them; lastInstanceNumberOnceRead has only 1 and 1 at that point and
  // takes the 4 after a successful read. instanceCountOnly leaves the index alone and counts 0
  // without an entry, where the other two give 1. When the device fails to open,
  // lastInstanceNumber has changed nothing yet.
  const Case cases[] = {
      {"untouched, found", untouched, true, "", Read::succeeds, 7, 8},
      {"last instance, found", lastInstanceNumber, true, "", Read::succeeds, 1, 4},
      {"last instance, no entry", lastInstanceNumber, false, "", Read::succeeds, 1, 1},
      {"last instance, device fails", lastInstanceNumber, true, "LPT9:", Read::succeeds, 7, 8},
      {"last instance, read fails", lastInstanceNumber, true, "", Read::fails, 1, 4},
      {"once read, found", lastInstanceNumberOnceRead, true, "", Read::succeeds, 1, 4},
      {"once read, no entry", lastInstanceNumberOnceRead, false, "", Read::succeeds, 1, 1},
      {"once read, read fails", lastInstanceNumberOnceRead, true, "", Read::fails, 1, 1},
      {"count only, found", instanceCountOnly, true, "", Read::succeeds, 7, 4},
      {"count only, no entry", instanceCountOnly, false, "", Read::succeeds, 7, 0},
      {"count only, read fails", instanceCountOnly, true, "", Read::fails, 7, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A global switch, set afresh for each case and cleared after the loop, since a leftover true
    // would make the read fail in later tests.
    readFails = c.read == Read::fails;
    ScratchClient client;
    client.write(testClient());
    client.writeFile("CLIENT.FOR",
                     c.found ? testing::directoryOf("2", {testing::directoryRecord("ET ", "4", "3", "0")})
                             : testing::directoryOf("1", {}));
    FormInfo info = testInfo();
    info.instanceCounting = c.counting;
    info.runsWithoutEntries = true;  // counted for a return without the form too
    info.formText = nullptr;         // nothing printed: only the counts matter here
    SharedState state = client.state();
    // No policy produces 7 or 8 here, so finding them after the run means that the field was not
    // written.
    state.entryIndex = 7;
    state.instanceCount = 8;
    state = runTestForm(client, info, state, c.device).state;
    EXPECT_EQ(state.entryIndex, c.entryIndex);
    EXPECT_EQ(state.instanceCount, c.instanceCount);
  }
  readFails = false;
}

// The report the run left in moduleOutcome, null when it ended without one.
json reportOf(const SharedState& state) {
  // The outcome is kept in the state as JSON text and needs a parse of its own. A missing
  // moduleOutcome key throws from at(), whereas an outcome without a report gives null.
  return json::parse(state.otherKeys.at(kModuleOutcomeKey)).value("report", json());
}

TEST(FormPageTest, MoreEntriesThanTheTablesHoldAreReportedBeforeTheCountAndTheRead) {
  ScratchClient client;
  client.write(testClient());
  // A chain of three entries, the last naming 5 instances.
  client.writeFile("CLIENT.FOR", testing::directoryOf("4", {testing::directoryRecord("ET ", "1", "3", "3"),
                                                            testing::directoryRecord("ET ", "2", "3", "4"),
                                                            testing::directoryRecord("ET ", "5", "3", "0")}));
  FormInfo info = testInfo();
  info.instanceCounting = InstanceCounting::instanceCountOnly;
  SharedState state = client.state();
  state.instanceCount = 8;
  // Three entries against each limit: 2 is exceeded, 3 is just enough, and 0 means no limit.
  for (int maxEntries : {2, 3, 0}) {
    SCOPED_TRACE(maxEntries);
    info.maxEntries = maxEntries;
    FormRun run = runTestForm(client, info, state);
    const bool tooMany = maxEntries == 2;
    EXPECT_EQ(seen.read, !tooMany);
    // When the limit is exceeded the incoming 8 survives, as the run stops before counting.
    // Otherwise the count is 5, the instance number in the last entry, and not 3, the number of
    // entries.
    EXPECT_EQ(run.state.instanceCount, tooMany ? 8 : 5);
    const json report = reportOf(run.state);
    if (tooMany) {
      ASSERT_FALSE(report.is_null());
      EXPECT_EQ(report["error"], 9);
      EXPECT_EQ(report["detail"], "more than 2 \"ET \" entries in the directory");
    } else {
      EXPECT_TRUE(report.is_null()) << report.dump();
    }
  }
}

TEST(FormPageTest, TheTipModuleMarkerIsSetBeforeTheStartUp) {
  ScratchClient client;
  client.write(testClient());
  FormInfo info = testInfo();
  SharedState state = client.state();
  state.tipModuleMarker = 5;
  EXPECT_EQ(runTestForm(client, info, state).state.tipModuleMarker, 5) << "not declared: left";
  info.tipModuleMarker = 2;
  // The opening of LPT9: fails, so a marker set after it would still be 5 in the state left
  // behind.
  EXPECT_EQ(runTestForm(client, info, state, "LPT9:").state.tipModuleMarker, 2)
      << "set although the device fails to open";
}

// The module's case of the handler, declared in FormInfo, is asked with the
// page before the report: it may still print, and it may take the error.
bool printsThenTakesNothing(FormPage& page, const RunTimeError&) {
  // Works because the device is opened before the read step that fails. Returning false hands the
  // error back, and it is reported as 63 after this text is printed.
  page.print("[case]");
  return false;
}
// Returning true takes the error, and the run then leaves no report.
bool takesEveryError(FormPage&, const RunTimeError&) { return true; }

TEST(FormPageTest, TheModulesCaseIsAskedWithThePageBeforeTheReport) {
  ScratchClient client;
  client.write(testClient());
  FormInfo info = testInfo();
  info.formText = nullptr;
  readFails = true;
  info.moduleCase = printsThenTakesNothing;
  FormRun run = runTestForm(client, info, client.state());
  EXPECT_EQ(run.printed, "[case]");
  EXPECT_EQ(reportOf(run.state)["error"], 63);
  info.moduleCase = takesEveryError;
  run = runTestForm(client, info, client.state());
  EXPECT_TRUE(reportOf(run.state).is_null());
  readFails = false;
}

TEST(FormPageDeathTest, AnAmountOutsideTheRecordIsAProgrammingError) {
  SharedState state;
  VirtualConsole console;
  static const FormInfo info = testInfo();
  Module module(info.module, state, console);
  TestForm form(module, info);
  // The form is built without runForm, since no device or client is needed. Element 0 of the
  // vector is only a placeholder that makes the index equal the amount number: three elements give
  // amounts 1 and 2, and asking for 0 dies just as asking for 3 does.
  form.setAmounts(std::vector<double>{0.0, 1.0, 2.0});
  EXPECT_EQ(form.amount(2), 2.0);
  EXPECT_DEATH(form.amount(3), "no amount 3");
  EXPECT_DEATH(form.amount(0), "no amount 0");
}

}  // namespace
}  // namespace qz
