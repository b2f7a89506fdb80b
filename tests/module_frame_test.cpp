// The module frame in process: a step's failure reaches the single handler,
// which shows the report on the console and still ends the module the
// normal way, with the state written back.

#include <functional>

#include <gtest/gtest.h>

#include "frame/module_run.h"
#include "errors/run_time_error.h"
#include "platform/cp437.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

const FormInfo kTestModule{.module = {.identity = {.name = "QZP2210", .title = "a test module"}},
                           .formCode = "",
                           .lineWidth = 140};

// A form without directory code whose read step is the test's step.
std::function<void(FormPage&)> testStep;
class StepForm : public FormPage {
 public:
  using FormPage::FormPage;
  void read(const FormEntries&) override { testStep(*this); }
  void printForm() override {}
};

int runStep(const FormInfo& info, std::function<void(FormPage&)> step, const std::string& statePath,
            Console& console) {
  testStep = std::move(step);
  return runForm(info, makeForm<StepForm>, statePath, console, /*startNext=*/false);
}

// The state file, printing into the scratch folder unless it names a device.
std::string statePath(const ScratchClient& client, SharedState state) {
  if (state.outputDevice.empty()) state.outputDevice = client.path("out.prn");
  client.writeFile("qzstate.json", serializeSharedState(state));
  return client.path("qzstate.json");
}

TEST(ModuleFrameTest, AFailingStepIsReportedInTheBoxAndTheModuleEndsNormally) {
  ScratchClient client;
  SharedState state;
  state.returnModule = "QZMAIN";
  state.messageBoxRow = 0;
  VirtualConsole console;
  console.feedKeys("\r");
  static bool reachedTheEnd;
  reachedTheEnd = false;
  int status = runStep(
      kTestModule,
      [](FormPage& page) {
        page.readReturnRecord(1);  // the client has no files
        reachedTheEnd = true;
      },
      statePath(client, state), console);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(reachedTheEnd);
  EXPECT_EQ(console.beeps(), 1);
  EXPECT_EQ(console.linesRead(), 1);
  // "File not found In QZP2210": 25 characters, a box 33 wide from column
  // 24 on rows 22 to 24.
  EXPECT_EQ(console.rowText(22).substr(23, 33),
            *utf8ToCp437("┌───────────────────────────────┐"));
  EXPECT_EQ(console.rowText(23).substr(23, 33),
            *utf8ToCp437("│   File not found In QZP2210   │"));
  EXPECT_EQ(console.rowText(24).substr(23, 33),
            *utf8ToCp437("└─┤Press Return To Continue...├─┘"));
  SharedState after = parseSharedState(client.readFile("qzstate.json"), "state");
  EXPECT_EQ(after.moduleName, "QZP2210");
  EXPECT_EQ(after.messageBoxRow, 24.0f);
  EXPECT_EQ(after.messageBoxColumn, 23.5f);
  EXPECT_EQ(after.returnModule, "QZMAIN");
}

TEST(ModuleFrameTest, TheLineLabelOfTheFailingStepIsShown) {
  ScratchClient client;
  VirtualConsole console;
  SharedState state;
  state.messageBoxRow = 10;
  int status = runStep(
      kTestModule,
      [](FormPage&) {
        LineLabel label(100);
        throw RunTimeError(err::kBadRecordNumber);
      },
      statePath(client, state), console);
  EXPECT_EQ(status, 1);
  EXPECT_NE(console.rowText(11).find("Bad record number At Line 100 In QZP2210"), std::string::npos)
      << console.rowText(11);
}

// Both kinds of failure, a RunTimeError and any other exception (as error
// 5), are reported by the handler, and the module ends the normal way with
// the state written back.
TEST(ModuleFrameTest, EveryFailureIsReportedAndTheModuleEndsNormally) {
  struct Case {
    const char* name;
    bool runTimeError;
    const char* report;
  };
  const Case cases[] = {
      {"run-time error", true, "File not found In QZP6251"},
      {"other failure", false, "Illegal function call In QZP6251"},
  };
  for (const Case& c : cases) {
    ScratchClient client;
    VirtualConsole console;
    console.feedKeys("\r");
    const FormInfo info{.module = {.identity = {.name = "QZP6251", .title = "a test module"}},
                        .formCode = ""};
    bool runTimeError = c.runTimeError;
    int status = runStep(
        info,
        [runTimeError](FormPage&) {
          if (runTimeError) throw RunTimeError(err::kFileNotFound, "early");
          throw std::runtime_error("something else");
        },
        statePath(client, SharedState{}), console);
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_EQ(console.beeps(), 1) << c.name;
    std::string screen;
    for (int row = 1; row <= kConsoleRows; ++row) screen += console.rowText(row);
    EXPECT_NE(screen.find(c.report), std::string::npos) << c.name;
    SharedState after = parseSharedState(client.readFile("qzstate.json"), "s");
    EXPECT_EQ(after.moduleName, "QZP6251");
    // The fact of the report stays in the state for the main module.
    nlohmann::json outcome = nlohmann::json::parse(after.otherKeys.at(kModuleOutcomeKey));
    EXPECT_EQ(outcome["module"], "QZP6251");
    EXPECT_EQ(outcome["pages"], 0);
    EXPECT_EQ(outcome["report"]["error"], c.runTimeError ? 53 : 5) << c.name;
    EXPECT_EQ(outcome["report"]["lineLabel"], 0);
    EXPECT_EQ(outcome["report"]["detail"], c.runTimeError ? "early" : "something else");
    EXPECT_EQ(outcome["report"]["message"], c.runTimeError ? "File not found" : "Illegal function call");
  }
}

TEST(ModuleFrameTest, OutputOnTheScreenDeviceAndPatternsPutBack) {
  ScratchClient client;
  VirtualConsole console;
  SharedState state;
  state.outputDevice = client.path("page.prn");
  state.printerCodes[wideLineOn] = "[";
  state.printerCodes[wideLineOff] = "]";
  int status = runStep(
      kTestModule,
      [](FormPage& page) {
        {
          FormPage::PatternScope days(page, " #### Days");
          page.printAmount(45);
          page.printAmount(0, LineEnd::yes);
        }
        page.printAmount(-1234);
        page.printAmount(1234567.5);
        page.printWideLine("wide", LineEnd::no);
        page.formFeed();
      },
      statePath(client, state), console);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(client.readFile("page.prn"),
            "   45 Days__________\r\n<    1234> 1,234,568[wide]\f");
  SharedState after = parseSharedState(client.readFile("qzstate.json"), "s");
  EXPECT_EQ(after.amountPattern, "##,###,###");
  EXPECT_EQ(after.otherKeys.at(kModuleOutcomeKey),
            R"({"bytes":49,"module":"QZP2210","pages":1})");
}

}  // namespace
}  // namespace qz
