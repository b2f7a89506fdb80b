// The common run of a form page and the departures a module declares in its
// FormInfo: when the device opens, whether silent mode prints, the cent
// rule, the directory search, instanceCount and entryIndex. Each is checked
// here once, on a small test form, in process.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frame/module_run.h"
#include "platform/console.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using testing::ScratchClient;

constexpr FieldSpec kTestFields[] = {{"amount", 0, 8, FieldKind::mbfDouble, 3}};
constexpr RecordLayout kTestLayout{"Form 2210", "ET ", 512, kTestFields};

const FormText& testText() {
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
Seen seen;

class TestForm : public FormPage {
 public:
  using FormPage::FormPage;
  void beforeFind() override { ++seen.beforeFind; }
  void read(const FormEntries& entries) override {
    seen.readAfterBeforeFind = seen.beforeFind == 1;
    seen.read = true;
    seen.entries = entries;
    seen.amountPatternAtRead = state().amountPattern;
    if (!entries.found) return;
    setAmounts(readReturnRecord(entries.dataRecord), kTestLayout.field("amount"));
    for (int k = 1; k <= amountCount(); ++k) seen.amounts.push_back(amount(k));
  }
  void printForm() override {
    seen.printed = true;
    seen.columnRule = columnRule();
    if (!hasText()) return;
    printRows(1, 2);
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
  std::filesystem::remove(client.path("out.prn"));
  std::string statePath = client.path("qzstate.json");
  client.writeFile("qzstate.json", serializeSharedState(state));
  VirtualConsole console;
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
  EXPECT_EQ(seen.amountPatternAtRead, "") << "the start-up follows the read";
  EXPECT_TRUE(seen.printed);
  EXPECT_EQ(run.printed, "\xB3Line 1 \xC4\r\nLine 2 \r\nrule \xB4 here     1,235\r\n");

  client.writeFile("CLIENT.FOR", testing::directoryOf("1", {}));
  run = runTestForm(client, info, client.state());
  EXPECT_FALSE(run.outputExists);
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

  for (int mode : {0, 2, 4}) {
    SharedState other = client.state();
    other.runMode = static_cast<std::int16_t>(mode);
    EXPECT_NE(runTestForm(client, info, other).printed, "") << "run mode " << mode;
  }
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

TEST(FormPageTest, TheCentRuleIsTheModulesChoice) {
  ScratchClient client;
  client.write(testClient());
  FormInfo info = testInfo();
  runTestForm(client, info, client.state());
  EXPECT_EQ(seen.amounts, (std::vector<double>{0.0, 1234.5, -7.0}));
  info.centRule = false;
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
  struct Case {
    const char* name;
    InstanceCounting counting;
    bool found;
    const char* device;  // "" for the scratch file; LPT9: is in no device table
    int entryIndex;
    int instanceCount;
  };
  const Case cases[] = {
      {"untouched, found", InstanceCounting::untouched, true, "", 7, 8},
      {"last instance, found", InstanceCounting::lastInstanceNumber, true, "", 1, 4},
      {"last instance, no entry", InstanceCounting::lastInstanceNumber, false, "", 1, 1},
      {"last instance, device fails", InstanceCounting::lastInstanceNumber, true, "LPT9:", 7, 8},
  };
  for (const Case& c : cases) {
    ScratchClient client;
    client.write(testClient());
    client.writeFile("CLIENT.FOR",
                     c.found ? testing::directoryOf("2", {testing::directoryRecord("ET ", "4", "3", "0")})
                             : testing::directoryOf("1", {}));
    FormInfo info = testInfo();
    info.instanceCounting = c.counting;
    SharedState state = client.state();
    state.entryIndex = 7;
    state.instanceCount = 8;
    state = runTestForm(client, info, state, c.device).state;
    EXPECT_EQ(state.entryIndex, c.entryIndex) << c.name;
    EXPECT_EQ(state.instanceCount, c.instanceCount) << c.name;
  }
}

TEST(FormPageDeathTest, AnAmountOutsideTheRecordIsAProgrammingError) {
  SharedState state;
  VirtualConsole console;
  static const FormInfo info = testInfo();
  Module module(info.module, state, console);
  TestForm form(module, info);
  form.setAmounts(std::vector<double>{0.0, 1.0, 2.0});
  EXPECT_EQ(form.amount(2), 2.0);
  EXPECT_DEATH(form.amount(3), "no amount 3");
  EXPECT_DEATH(form.amount(0), "no amount 0");
}

}  // namespace
}  // namespace qz
