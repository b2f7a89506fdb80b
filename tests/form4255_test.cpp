// QZP4255 end to end: four properties per page from records of two, the
// totals from the second half of the last record loaded, the screen pauses,
// plain character mode, and damaged client files, among them directories
// that name more than the module's tables hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "frame/mbf.h"
#include "frame/record_layout.h"
#include "modules/form4255/layout.h"
#include "tests/support/fixtures.h"
#include "tests/support/terminal_run.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

constexpr int kLinesPerPage = 67;  // 3 empty lines, the name line, rows 1 to 6 and 8 to 64
// The pause's prompt on the terminal, at row 25.
const char* const kPausePrompt = "\x1b[25;1HPress any key to continue";

// Output line of form text row r (r from 8 on) within a page.
std::size_t lineOfRow(int r) { return static_cast<std::size_t>(r + 2); }

std::vector<std::string> pagesOf(const std::string& printed) {
  std::vector<std::string> pages;
  std::size_t start = 0;
  for (std::size_t end; (end = printed.find('\f', start)) != std::string::npos; start = end + 1)
    pages.push_back(printed.substr(start, end - start));
  EXPECT_EQ(start, printed.size()) << "bytes after the last form feed";
  return pages;
}

json directoryEntry(int instance, int dataRecord, int next) {
  return {{"formCode", "RIC"}, {"instanceNumber", instance}, {"dataRecord", dataRecord},
          {"nextEntry", next}};
}

// A client with `properties` properties, each half of its records filled
// with values of its own: property p has the kind "Property p", the cost
// p * 1000 + p, the date "01/<p>/88" placed in service; record n holds the
// totals n * 100 + t in its second half and 9000 + n * 10 + t in its first.
// The chain's entries carry instanceNumber 2, 4, ... and the count last.
json recaptureClient(int properties) {
  json client = sample("recapture.json");
  const int records = (properties + 1) / 2;
  json directory = json::array({{{"formCode", ""}, {"instanceNumber", records + 1}}});
  json list = json::array();
  for (int n = 1; n <= records; ++n) {
    json fields;
    for (int half = 0; half < 2; ++half) {
      const int p = 2 * n - 1 + half;
      const std::string prefix = half == 0 ? "first" : "second";
      fields[prefix + "KindOfProperty"] = "Property " + std::to_string(p);
      fields[prefix + "DatePlacedInService"] = "01/" + std::to_string(10 + p) + "/88";
      fields[prefix + "Amount2"] = p * 1000 + p;
      for (int t = 1; t <= 5; ++t)
        fields[prefix + "Total" + std::to_string(t)] =
            half == 1 ? n * 100 + t : 9000 + n * 10 + t;
    }
    list.push_back({{"record", 2 + n}, {"layout", "RIC"}, {"fields", fields}});
    directory.push_back(
        directoryEntry(n == records ? properties : 2 * n, 2 + n, n == records ? 0 : n + 2));
  }
  client["directory"] = directory;
  client["records"] = list;
  return client;
}

std::string cell(int value) {
  std::string text = std::to_string(value);
  if (text.size() > 3) text.insert(text.size() - 3, ",");
  return std::string(10 - text.size(), ' ') + text;
}

const std::string kUnderscores(10, '_');

// A record of 512 blanks as QZMAIN's hexadecimal text.
std::string blankHex() {
  std::string hex;
  for (int i = 0; i < 512; ++i) hex += "20";
  return hex;
}

TEST(Form4255Test, PrintsTheSampleClientsPage) {
  ScratchClient client;
  client.write(sample("recapture.json"));
  // Short visible texts: the footer keeps its line in the 135 columns.
  SharedState state = visibleWideLines(client.state(), "<W", ">");
  state.amountPattern = "###";
  ModuleResult result = client.run("QZP4255", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  const std::string expected = expectedPage("QZP4255_recapture.prn");
  EXPECT_EQ(result.printed, expected) << firstDifference(expected, result.printed);
  // Amount rows 10 to 13 are carried, never printed; nor are the totals of
  // the first halves and of the records before the last.
  for (const char* figure : {"70,110", "70,213", "70,513", "1,111", "5,555", "6,162", "8,586", "9,595"})
    EXPECT_EQ(result.printed.find(figure), std::string::npos) << figure;
  EXPECT_EQ(result.state.moduleName, "QZP4255");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
  EXPECT_EQ(result.state.instanceCount, 5);
  EXPECT_EQ(result.state.formNumber, 37);
  // The last text cut through trimmedLength: the mark of the last record's
  // second half, blank.
  EXPECT_EQ(result.state.fieldText, " ");
  EXPECT_EQ(result.state.fieldLength, 0);
}

TEST(Form4255Test, FourPropertiesPerPageFromRecordsOfTwo) {
  for (int count : {1, 2, 3, 4, 5, 7, 8, 9}) {
    SCOPED_TRACE(std::to_string(count) + " properties");
    ScratchClient client;
    client.write(recaptureClient(count));
    ModuleResult result = client.run("QZP4255", client.state());
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.state.instanceCount, count);
    std::vector<std::string> pages = pagesOf(result.printed);
    ASSERT_EQ(pages.size(), static_cast<std::size_t>((count + 3) / 4));
    // Loaded: the properties and, for an odd count, the second half of the
    // last record; the columns after them stay empty.
    const int loaded = count + count % 2;
    const int lastRecord = (count + 1) / 2;
    for (std::size_t page = 0; page < pages.size(); ++page) {
      std::vector<std::string> lines = linesOf(pages[page]);
      ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLinesPerPage));
      for (int column = 0; column < 4; ++column) {
        const int p = static_cast<int>(page) * 4 + column + 1;
        SCOPED_TRACE("property " + std::to_string(p));
        const std::string& kind = lines[lineOfRow(13 + 2 * column)];
        const std::string& cost = lines[lineOfRow(29)];
        const std::string& date = lines[lineOfRow(27)];
        // The printer's bytes: column c is byte c - 1, cell A from column 37.
        const std::size_t at = static_cast<std::size_t>(36 + 11 * column);
        if (p <= loaded) {
          EXPECT_EQ(kind.substr(12), "Property " + std::to_string(p));
          EXPECT_EQ(cost.substr(at, 10), cell(p * 1000 + p));
          EXPECT_EQ(date.substr(at, 9), " 01/" + std::to_string(10 + p) + "/88");
        } else {
          EXPECT_EQ(kind.size(), 12u);  // "    A     │ "
          EXPECT_EQ(cost.substr(at, 10), kUnderscores);
          // Column D's empty date ends the line at once.
          if (column < 3) EXPECT_EQ(date.substr(at, 11), std::string(10, ' ') + cp437("│"));
          else EXPECT_EQ(date.size(), at);
        }
      }
      // Every page: the totals of the last record's second half.
      EXPECT_EQ(lines[lineOfRow(49)].substr(69), cell(lastRecord * 100 + 1));
      EXPECT_EQ(lines[lineOfRow(52)].substr(69), cell(lastRecord * 100 + 2));
      EXPECT_EQ(lines[lineOfRow(54)].substr(69), cell(lastRecord * 100 + 3));
      EXPECT_EQ(lines[lineOfRow(59)].substr(69), cell(lastRecord * 100 + 4));
      EXPECT_EQ(lines[lineOfRow(62)].substr(69), cell(lastRecord * 100 + 5));
    }
  }
}

TEST(Form4255Test, BlankFilledHalvesPrintEmptyCells) {
  // The main module's blanks in place of a property: every amount reads as
  // 0 and prints as underscores, the texts as empty cells.
  json client = recaptureClient(2);
  client["records"][0] = {{"record", 3}, {"hex", blankHex()}};
  ScratchClient scratch;
  scratch.write(client);
  ModuleResult result = scratch.run("QZP4255", scratch.state());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  std::vector<std::string> pages = pagesOf(result.printed);
  ASSERT_EQ(pages.size(), 1u);
  std::vector<std::string> lines = linesOf(pages[0]);
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLinesPerPage));
  const std::string bar = cp437("│");
  const std::string emptyCells = std::string(10, ' ') + bar;
  for (int r : {25, 29, 31, 33, 35, 37, 42, 45, 47})
    EXPECT_EQ(lines[lineOfRow(r)].substr(36), kUnderscores + bar + kUnderscores + bar + kUnderscores +
                                                   bar + kUnderscores)
        << "row " << r;
  EXPECT_EQ(lines[lineOfRow(27)].substr(36), emptyCells + emptyCells + emptyCells);
  EXPECT_EQ(lines[lineOfRow(40)].substr(36), emptyCells + emptyCells + emptyCells);
  for (int r : {13, 15}) EXPECT_EQ(lines[lineOfRow(r)], "    " + std::string(1, "AB"[(r - 13) / 2]) + "     " + bar + " ");
  for (int r : {49, 52, 54, 59, 62}) EXPECT_EQ(lines[lineOfRow(r)].substr(69), kUnderscores);
}

// Runs QZP4255 on the screen of a terminal, a key typed at every pause, so
// that the pauses' prompts stand where they were made among the form's lines.
std::string screenTranscript(ScratchClient& client, SharedState state) {
  state.outputDevice = "SCRN:";
  client.writeFile("qzstate.json", serializeSharedState(state));
  TerminalRun run = runOnTerminal(client.folder(), "env QZSTATE=qzstate.json '" QZ_BIN_DIR "/QZP4255'",
                                  std::vector<TerminalStep>(40, {kPausePrompt, " "}), true);
  EXPECT_EQ(run.exitStatus, 0);
  return run.shown;
}

TEST(Form4255Test, TheScreenPausesFourTimesPerPage) {
  for (int count : {1, 5, 9}) {
    SCOPED_TRACE(std::to_string(count) + " properties");
    ScratchClient client;
    client.write(recaptureClient(count));
    const std::string transcript = screenTranscript(client, client.state());
    // Where each pause came: the number of screen lines ended before it.
    std::vector<std::size_t> linesBefore;
    std::string screen;
    std::size_t start = 0;
    for (std::size_t at; (at = transcript.find(kPausePrompt, start)) != std::string::npos;
         start = at + std::string(kPausePrompt).size()) {
      screen += transcript.substr(start, at - start);
      std::size_t ended = 0;
      for (std::size_t i = screen.find("\r\n"); i != std::string::npos; i = screen.find("\r\n", i + 2))
        ++ended;
      linesBefore.push_back(ended);
      // The last pause of a page comes after the footer, before its form feed.
      if (linesBefore.size() % 4 == 0) {
        EXPECT_TRUE(screen.ends_with("Form 4255(1989)")) << screen.substr(screen.size() - 20);
      }
    }
    screen += transcript.substr(start);
    const std::size_t pages = static_cast<std::size_t>((count + 3) / 4);
    std::vector<std::size_t> expected;
    for (std::size_t page = 0; page < pages; ++page)
      // After row 19 (D's kind), row 39, row 51 and the footer.
      for (std::size_t line : {22u, 42u, 54u, 66u}) expected.push_back(page * 66 + line);
    EXPECT_EQ(linesBefore, expected);
    EXPECT_EQ(std::count(screen.begin(), screen.end(), '\f'), static_cast<long>(pages));
  }
}

TEST(Form4255Test, APrinterGetsNoPause) {
  ScratchClient client;
  client.write(recaptureClient(5));
  ModuleResult result = client.run("QZP4255", client.state());
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(pagesOf(result.printed).size(), 2u);
}

TEST(Form4255Test, TheRecordLayoutMatchesTheStoredBytes) {
  // QZMAIN writes the record by the module's field table: the fields land
  // where the main module keeps them.
  ScratchClient client;
  client.write(sample("recapture.json"));
  const std::string data = client.readFile("CLIENT.CLI");
  ASSERT_EQ(data.size(), 5u * 512);
  const std::string record = data.substr(4 * 512, 512);  // record 5
  auto byteAt = [&](int offset) { return reinterpret_cast<const std::uint8_t*>(record.data()) + offset; };
  EXPECT_EQ(decodeMbfDouble(byteAt(8)), 12.0);                     // first half, amount row 1
  EXPECT_EQ(decodeMbfDouble(byteAt(8 + 8 * 8)), 394.82);           // first half, amount row 9
  EXPECT_EQ(record.substr(112, 14), "Nonrecovery pr");
  EXPECT_EQ(record.substr(168, 16), "01/09/8406/17/89");
  EXPECT_EQ(record[184], 'E');
  EXPECT_EQ(decodeMbfSingle(byteAt(193)), 9191.25);                // first half, total 1
  EXPECT_EQ(decodeMbfSingle(byteAt(256 + 193)), 24780.5);          // second half, total 1
  EXPECT_EQ(decodeMbfSingle(byteAt(256 + 193 + 4 * 8)), 23035.25);  // second half, total 5
}

TEST(Form4255Test, DamagedFilesEndInAReportOrTheirQuietOutcome) {
  auto chain = [](int entries, const std::string& lastInstance) {
    std::vector<std::string> records;
    for (int r = 2; r < 2 + entries; ++r) {
      const bool last = r == 1 + entries;
      records.push_back(directoryRecord("RIC", last ? lastInstance : std::to_string(2 * (r - 1)), "3",
                                        last ? "0" : std::to_string(r + 1)));
    }
    return withDirectory(std::to_string(1 + entries), records);
  };
  const std::string report9 = reportLine("QZP4255", 9, 0, "Subscript out of range");
  const std::vector<DamageCase> cases = {
      {.name = "no directory", .damage = withoutFile("CLIENT.FOR")},
      {.name = "no RIC entry", .damage = withDirectory("3", {directoryRecord("ET ", "1", "3", "0"), directoryRecord("ric", "5", "3", "0")})},
      {.name = "instanceNumber 0", .damage = withDirectory("2", {directoryRecord("RIC", "0", "3", "0")})},
      // The chain names 5 properties and holds one record: the read of the
      // missing entries' record 0 fails before anything is printed.
      {.name = "chain shorter than the count", .damage = withDirectory("2", {directoryRecord("RIC", "5", "3", "0")}), .reportText = reportLine("QZP4255", 63, 0, "Bad record number")},
      {.name = "chain that loops", .damage = withDirectory("3", {directoryRecord("RIC", "2", "3", "3"), directoryRecord("RIC", "4", "4", "2")}), .output = Output::printed},
      {.name = "record past the end", .damage = withDirectory("2", {directoryRecord("RIC", "2", "9", "0")}), .reportText = reportLine("QZP4255", 62, 0, "Input past end of file")},
      {.name = "last record only partly there", .damage = withReturnDataCutTo(512 * 4 + 300), .reportText = reportLine("QZP4255", 62, 0, "Input past end of file")},
      {.name = "return data missing", .damage = withoutFile("CLIENT.CLI"), .reportText = reportLine("QZP4255", 53, 0, "File not found")},
      {.name = "letters in the digit fields", .damage = withDirectory("2", {directoryRecord("RIC", "2", "ABC", "0")}), .reportText = reportLine("QZP4255", 63, 0, "Bad record number")},
      {.name = "printer missing", .damage = [](ScratchClient&) {}, .device = "LPT9:", .reportText = reportLine("QZP4255", 68, 0, "Device unavailable"), .output = Output::none},
      // The tables' bounds: 60 properties fill them, 61 need a 62nd column
      // for the second half of their last record; 51 entries fit, 52 do not.
      {.name = "60 properties", .damage = chain(30, "60"), .output = Output::printed},
      {.name = "61 properties", .damage = chain(31, "61"), .reportText = report9.c_str()},
      {.name = "999 properties in 3 entries", .damage = chain(3, "999"), .reportText = reportLine("QZP4255", 63, 0, "Bad record number")},
      {.name = "51 entries", .damage = chain(51, "60"), .output = Output::printed},
      {.name = "52 entries", .damage = chain(52, "8"), .reportText = report9.c_str()},
      {.name = "a looping chain in a large directory", .damage = withDirectory("200", {directoryRecord("RIC", "2", "3", "3"), directoryRecord("RIC", "4", "4", "2")}), .reportText = report9.c_str()},
  };
  // instanceCount as left for the main module (0: not set).
  const std::map<std::string, int> instanceCounts = {
      {"chain shorter than the count", 5}, {"chain that loops", 2}, {"record past the end", 2},
      {"last record only partly there", 5}, {"return data missing", 5},
      {"letters in the digit fields", 2}, {"60 properties", 60}, {"61 properties", 61},
      {"999 properties in 3 entries", 999}, {"51 entries", 60},
  };
  checkDamageCases("QZP4255", sample("recapture.json"), cases,
                   [&](const DamageCase& test, const ModuleResult& result) {
                     auto known = instanceCounts.find(test.name);
                     EXPECT_EQ(result.state.instanceCount, known == instanceCounts.end() ? 0 : known->second);
                     // Set once the directory is opened; a device that fails
                     // to open ends the run before.
                     EXPECT_EQ(result.state.formNumber, std::string(test.device) == "out.prn" ? 37 : 0);
                     if (std::string(test.name) == "60 properties") {
                       EXPECT_EQ(pagesOf(result.printed).size(), 15u);
                     }
                   });
}

}  // namespace
}  // namespace qz
