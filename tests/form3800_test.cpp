// QZP3800 end to end: the page of the sample client, the run modes, amounts
// printed as stored (none zeroed below a cent), the instance count left for the main
// module, and damaged client files.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "platform/cp437.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

// Returns by value, so a test can edit its description without touching another's.
json business() { return sample("business.json"); }

// The sample with its Form 3800 record replaced by these fields.
json businessWith(const json& fields) {
  // The whole forms array is replaced rather than merged, so the client ends up with exactly one
  // GBC record and nothing of the sample's own form fields carries over.
  json description = business();
  description["forms"] = json::array({{{"form", "GBC"}, {"fields", fields}}});
  return description;
}

// The printed line that starts with `start`, without its CR LF; "" when none.
std::string lineStartingWith(const std::string& printed, const std::string& start) {
  std::size_t at = 0;
  while (at < printed.size()) {
    std::size_t end = printed.find("\r\n", at);
    // A last line without CR LF runs to the end of the text; the step of two below then passes the
    // end and stops the loop.
    if (end == std::string::npos) end = printed.size();
    if (printed.compare(at, start.size(), start) == 0) return printed.substr(at, end - at);
    at = end + 2;
  }
  return "";
}

// Columns 70 on of form line 1's row: its amount cell.
std::string line1Cell(const std::string& printed) {
  std::string line = lineStartingWith(printed, "1   Investment credit");
  // Index 69 is column 70. A line of 69 characters or fewer, or no line at all, gives "" where
  // substr could otherwise throw. The cut runs to the line's end, not for ten columns, so an
  // overflowing amount such as "%123,456,792" is seen whole.
  return line.size() > 69 ? line.substr(69) : "";
}

TEST(Form3800Test, PrintsTheSampleClientsPage) {
  ScratchClient client;
  client.write(business());
  SharedState state = visibleWideLines(client.state());
  state.instanceCount = 0;  // as the main module leaves it before starting us
  // Zeroed so that the 1 expected after the run must have been written by the module.
  state.entryIndex = 0;
  ModuleResult result = client.run("QZP3800", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");

  EXPECT_EQ(result.state.moduleName, "QZP3800");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
  EXPECT_EQ(result.state.instanceCount, 1);  // written though it is 1
  EXPECT_EQ(result.state.entryIndex, 1);
}

TEST(Form3800Test, ScreenShowsTheSameLines) {
  ScratchClient client;
  client.write(business());
  SharedState state = visibleWideLines(client.state());
  state.outputDevice = "SCRN:";
  client.writeFile("qzstate.json", serializeSharedState(state));
  // Started through the shell to catch standard output, which is the screen here. The cd comes
  // first because QZSTATE is a relative name, and input from /dev/null gives end of file instead
  // of waiting for a key.
  std::string command = "cd '" + client.folder() + "' && QZSTATE=qzstate.json '" + QZ_BIN_DIR +
                        "/QZP3800' </dev/null >screen.txt 2>stderr.txt";
  int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so the code has to be taken out of it.
  EXPECT_EQ(WEXITSTATUS(status), 0) << client.readFile("stderr.txt");
  // The expected page is kept in CP437 while the screen receives UTF-8, so it is converted before
  // comparing.
  EXPECT_EQ(client.readFile("screen.txt"),
            cp437ToUtf8(testing::expectedPage("QZP3800_business.prn")));
  EXPECT_EQ(client.readFile("stderr.txt"), "");
}

TEST(Form3800Test, SilentModeReadsButPrintsNothing) {
  ScratchClient client;
  json description = business();
  description["forms"].push_back(description["forms"][0]);  // instances 1 and 2
  client.write(description);
  SharedState state = client.state();
  state.runMode = 3;
  ModuleResult result = client.run("QZP3800", state);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_TRUE(result.outputExists);  // opened at start-up
  EXPECT_EQ(result.printed, "");
  EXPECT_EQ(result.state.instanceCount, 2);  // the directory was walked

  // The record is still read: one cut short is reported in silent mode too.
  client.writeFile("CLIENT.CLI", client.readFile("CLIENT.CLI").substr(0, 512 * 3 + 100));
  // The two instances sit in return data records 3 and 4. The cut keeps three whole records of 512
  // bytes and 100 bytes of the fourth, so the directory walk still succeeds and the failure comes
  // from reading the last instance.
  result = client.run("QZP3800", state);
  EXPECT_NE(result.errors.find(reportLine("QZP3800", 62, 0, "Input past end of file")), std::string::npos)
      << result.errors;
  EXPECT_EQ(result.printed, "");
}

// Halves round away from zero: 0.5 gives 1 and -1234.5 gives <1235>. Amounts pass through single
// precision, which above 33,554,432 holds only multiples of 4, so 33554435 prints as 33,554,436;
// 123456789 lands on a multiple of 8, 123456792. That one needs eleven columns in a cell of ten,
// hence the leading %.
TEST(Form3800Test, AmountsArePrintedAsStored) {
  // Below a cent is not zero here: such an amount prints through its
  // pattern, and only a stored 0 prints as the empty cell.
  const std::pair<double, const char*> cases[] = {
      {0.004, "         0"},         {-0.004, "<       0>"},
      {0.0099999, "         0"},     {0.0, "__________"},
      {0.5, "         1"},           {-0.3, "<       0>"},
      {-1234.5, "<    1235>"},       {33554435.0, "33,554,436"},
      {123456789.0, "%123,456,792"},
  };
  for (const auto& [value, cell] : cases) {
    SCOPED_TRACE(value);
    ScratchClient client;
    client.write(businessWith({{"amount1", value}}));
    ModuleResult result = client.run("QZP3800", client.state());
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(line1Cell(result.printed), cell);
  }
}

// Builds a directory file whose first record holds the size. The size counts that record too, so
// one entry makes 2, and the entries are records 2, 3 and so on. It is not checked against
// `entries`, which lets a test claim more records than it writes.
std::string directory(int size, const std::vector<std::string>& entries) {
  std::string file = directoryRecord("", std::to_string(size), "", "");
  for (const std::string& entry : entries) file += entry;
  return file;
}

// An entry holds form, instance number, data record and next directory record, with 0 ending the
// chain. In the skipping case record 2 names record 4, so record 3 is passed over: the count
// becomes 3 and data record 5 prints 300. With no GBC entry the count is 1, and lower-case "gbc"
// does not match.
TEST(Form3800Test, InstanceCountIsTheInstanceNumberOfTheLastEntryReached) {
  // Return data records 3, 4 and 5 hold line 1 amounts 100, 200 and 300.
  json description = business();
  description["forms"] = json::array();
  for (double line1 : {100.0, 200.0, 300.0})
    description["forms"].push_back({{"form", "GBC"}, {"fields", {{"amount1", line1}}}});
  struct Case {
    const char* name;
    std::string directory;  // "" keeps the one written for the three forms
    int instanceCount;
    const char* line1;      // "" when nothing is printed
  };
  const Case cases[] = {
      {"three chained instances", "", 3, "       300"},
      {"no entry of the form",
       directory(3, {directoryRecord("ME ", "1", "3", "0"), directoryRecord("gbc", "1", "4", "0")}), 1, ""},
      {"one entry", directory(2, {directoryRecord("GBC", "1", "4", "0")}), 1, "       200"},
      {"instance number as stored", directory(2, {directoryRecord("GBC", "7", "4", "0")}), 7,
       "       200"},
      {"chain ends before a later entry",
       directory(3, {directoryRecord("GBC", "1", "3", "0"), directoryRecord("GBC", "2", "5", "0")}), 1,
       "       100"},
      {"chain skips a record it does not name",
       directory(4, {directoryRecord("GBC", "1", "3", "4"), directoryRecord("GBC", "2", "4", "0"),
                     directoryRecord("GBC", "3", "5", "0")}),
       3, "       300"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    client.write(description);
    // Must follow client.write, which has already written a directory for the three forms.
    if (!test.directory.empty()) client.writeFile("CLIENT.FOR", test.directory);
    SharedState state = client.state();
    state.instanceCount = 9;  // a left-over value is never kept
    ModuleResult result = client.run("QZP3800", state);
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.state.instanceCount, test.instanceCount);
    EXPECT_EQ(result.state.entryIndex, 1);
    // Tests the first character, so "" selects the branch where nothing is printed.
    if (*test.line1) {
      EXPECT_EQ(line1Cell(result.printed), test.line1);
    } else {
      EXPECT_EQ(result.printed, "");  // not even a form feed
    }
  }
}

// The count comes from the directory, before the return data is read, so it is set even when that
// read fails: an entry with instance 2 and data record 9 leaves 2. The partly present record is
// one byte short, 511 of record 3's 512.
TEST(Form3800Test, DamagedClientFilesEndInAReportAndAreNeverChanged) {
  struct Case {
    const char* name;
    std::function<void(ScratchClient&)> damage;
    std::string reportText;  // "" when the outcome is quiet
    bool prints;
    std::optional<int> instanceCount;  // none: the walk's guard decides
  };
  const Case cases[] = {
      {"no directory", [](ScratchClient& c) { std::filesystem::remove(c.path("CLIENT.FOR")); }, "",
       false, 1},
      {"empty directory", [](ScratchClient& c) { c.writeFile("CLIENT.FOR", ""); }, "", false, 1},
      {"directory shorter than its size",
       [](ScratchClient& c) { c.writeFile("CLIENT.FOR", directory(5, {directoryRecord("W2 ", "1", "3", "0")})); },
       reportLine("QZP3800", 62, 0, "Input past end of file"), false, 1},
      {"chain that loops",
       [](ScratchClient& c) {
         // Records 2 and 3 name each other, and both point to data record 3, so a page is printed
         // wherever the walk stops. The count could be either instance's number and is left
         // unchecked.
         c.writeFile("CLIENT.FOR", directory(3, {directoryRecord("GBC", "1", "3", "3"),
                                                 directoryRecord("GBC", "2", "3", "2")}));
       },
       "", true, std::nullopt},
      // The count is taken before the record is read.
      {"letters in the digit fields",
       [](ScratchClient& c) { c.writeFile("CLIENT.FOR", directory(2, {directoryRecord("GBC", "A", "ABC", "0")})); },
       reportLine("QZP3800", 63, 0, "Bad record number"), false, 0},
      {"data record past the end",
       [](ScratchClient& c) { c.writeFile("CLIENT.FOR", directory(2, {directoryRecord("GBC", "2", "9", "0")})); },
       reportLine("QZP3800", 62, 0, "Input past end of file"), false, 2},
      {"wanted record only partly there",
       [](ScratchClient& c) { c.writeFile("CLIENT.CLI", c.readFile("CLIENT.CLI").substr(0, 512 * 2 + 511)); },
       reportLine("QZP3800", 62, 0, "Input past end of file"), false, 1},
      {"return data missing", [](ScratchClient& c) { std::filesystem::remove(c.path("CLIENT.CLI")); },
       reportLine("QZP3800", 53, 0, "File not found"), false, 1},
      {"files named in other letter cases",
       [](ScratchClient& c) {
         // Both names change only in letter case, so the module has to find them regardless of
         // case and print as usual.
         std::filesystem::rename(c.path("CLIENT.FOR"), c.path("client.for"));
         std::filesystem::rename(c.path("CLIENT.CLI"), c.path("Client.Cli"));
       },
       "", true, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchClient client;
    client.write(business());
    test.damage(client);
    std::map<std::string, std::string> before;
    // Taken after the damage and before the run, so only changes made by the run can show up.
    for (const auto& file : std::filesystem::directory_iterator(client.folder()))
      before[file.path().filename()] = bytesOf(file.path());
    ModuleResult result = client.run("QZP3800", client.state());
    // A reported failure exits with 1; a quiet outcome exits with 0, whether or not a page was
    // printed.
    EXPECT_EQ(result.exitStatus, test.reportText.empty() ? 0 : 1) << result.errors;
    EXPECT_EQ(!result.printed.empty(), test.prints);
    if (!test.reportText.empty()) {
      EXPECT_NE(result.errors.find(test.reportText), std::string::npos) << result.errors;
    } else {
      EXPECT_EQ(result.errors, "");
    }
    if (test.instanceCount) {
      EXPECT_EQ(result.state.instanceCount, *test.instanceCount);
    }
    // The state, printer output and error files are left out because the run itself writes them.
    for (const auto& [name, bytes] : before)
      if (name != "qzstate.json" && name != "out.prn" && name != "stderr.txt") {
        EXPECT_EQ(bytesOf(client.path(name)), bytes) << name << " changed";
      }
  }
}

}  // namespace
}  // namespace qz
