// QZP8814 end to end: the election page, its wide-printed parts and
// footer, the name lines with the child's trimmed name and number, the
// amount columns, the run modes (the form prints in every one), the last
// entry of a chain, and the order of its run: the output device is opened
// before the directory is read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "modules/form8814/layout.h"
#include "platform/cp437.h"
#include "description/client_description.h"
#include "description/record_description.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

const std::string kSample = "election.json";

ModuleResult printed(const json& description, SharedState (*adjust)(SharedState) = nullptr) {
  return runFresh("QZP8814", description, adjust);
}

// Output lines are counted from 1 in the tests below, as on the page.
const std::string& line(const std::vector<std::string>& lines, std::size_t number) {
  return lines.at(number - 1);
}

TEST(Form8814Test, PrintsTheSampleClientsPage) {
  ScratchClient client;
  client.write(sample(kSample));
  SharedState state = visibleWideLines(client.state());
  state.amountPattern = "###";  // the module sets its own
  ModuleResult result = client.run("QZP8814", state);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  // Amounts 12 to 20 are read and never printed.
  for (const char* figure : {"987,654", "876,543", "765,432", "654,321", "543,219", "432,198",
                             "321,987", "219,876", "198,765"})
    EXPECT_EQ(result.printed.find(figure), std::string::npos) << figure;
  EXPECT_EQ(result.state.moduleName, "QZP8814");
  EXPECT_EQ(result.state.amountPattern, "##,###,###");
}

TEST(Form8814Test, WideLineTextsFrameTheWidePrintedParts) {
  ModuleResult framed = printed(sample(kSample), [](SharedState s) { return visibleWideLines(s); });
  ModuleResult plain = printed(sample(kSample));
  ASSERT_EQ(framed.exitStatus, 0) << framed.errors;
  std::vector<std::string> lines = linesOf(framed.printed);
  ASSERT_EQ(lines.size(), 75u);

  // Where each text stands: the general instructions (output lines 9 to 20),
  // the two step captions from column 11, the note below line 8 (71 to 73)
  // and the footer (74). npos: the line's end.
  struct Framing {
    std::size_t line;
    std::size_t onColumn;   // 0: none
    std::size_t offColumn;  // 0: none
  };
  constexpr std::size_t kEnd = std::string::npos;
  const Framing framing[] = {
      {9, 1, 0}, {20, 0, 1}, {29, 11, kEnd}, {59, 11, kEnd}, {71, 1, 0}, {73, 0, 1}, {74, 1, kEnd},
  };
  std::map<std::size_t, Framing> byLine;
  for (const Framing& f : framing) byLine[f.line] = f;
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    SCOPED_TRACE("output line " + std::to_string(n));
    const std::string& text = line(lines, n);
    auto known = byLine.find(n);
    if (known == byLine.end()) {
      EXPECT_EQ(text.find("<W>"), std::string::npos) << text;
      EXPECT_EQ(text.find("</W>"), std::string::npos) << text;
      continue;
    }
    const Framing& f = known->second;
    std::size_t on = text.find("<W>"), off = text.find("</W>");
    const std::size_t onAt = f.onColumn == 0 ? std::string::npos : f.onColumn - 1;
    const std::size_t offAt = f.offColumn == 0      ? std::string::npos
                              : f.offColumn == kEnd ? text.size() - 4
                                                    : f.offColumn - 1;
    EXPECT_EQ(on, onAt) << text;
    EXPECT_EQ(off, offAt) << text;
  }
  // Step 1's caption and its continuation row on one line.
  EXPECT_EQ(line(lines, 29),
            cp437("│Step 1 │ <W>Figure amount of child's interest and dividend income to report on your return</W>"));
  // The texts are all that the framing adds.
  std::string unframed = framed.printed;
  for (const std::string mark : {"</W>", "<W>"})
    for (std::size_t at; (at = unframed.find(mark)) != std::string::npos;) unframed.erase(at, mark.size());
  EXPECT_EQ(unframed, plain.printed);
}

TEST(Form8814Test, FooterIsFramedThenEndsItsLineBeforeTheFormFeed) {
  const std::string footer = "For Paperwork Reduction Act Notice, See Instructions." +
                             std::string(63, ' ') + "Form 8814 (1989)";
  checkFooterCases(
      "QZP8814", sample(kSample),
      cp437("───────────────────────────────────────────────────────────────────────────────\r\n"),
      RuleRow::last, FooterExtent::toTheEnd,
      {
          {"", "", footer + "\r\n\f"},
          {"\x1B\x0F", "\x12", "\x1B\x0F" + footer + "\x12\r\n\f"},
          {"<W>", "</W>", "<W>" + footer + "</W>\r\n\f"},
          // Texts too long to fit beside the footer in 140 columns: the line
          // width moves wideLineOff to a line of its own.
          {"<WIDE>", "</WIDE>", "<WIDE>" + footer + "\r\n</WIDE>\r\n\f"},
      });
}

TEST(Form8814Test, NameLinesPlaceTheNamesAtColumn3AndTheNumbersAfterTheRule) {
  const std::string rule = cp437("│");
  auto upToRule = [](const std::string& text) {  // padded to column 57
    return text + std::string(text.size() < 57 ? 57 - text.size() : 0, ' ');
  };
  struct NameCase {
    const char* name;
    json fields;         // of the form's record
    const char* returnNames;
    std::vector<std::string> parentLines;  // from output line 22
    std::string childLine;                 // the line after row 21
  };
  const std::string parent = "  Cordelia R. & Ambrose L. Pemberton";
  const std::string child = "  Wren A. Pemberton";
  const std::string names55(55, 'N'), names56(56, 'N');
  const NameCase cases[] = {
      {"as stored", json::object(), nullptr, {upToRule(parent) + rule + " 318-44-2076"},
       upToRule(child) + rule + " 471-20-5583"},
      {"trailing blanks cut",
       {{"childName", "Wren A. Pemberton      "}, {"childSsn", "471-20-55  "}}, nullptr,
       {upToRule(parent) + rule + " 318-44-2076"}, upToRule(child) + rule + " 471-20-55"},
      {"blank-filled name", {{"childName", std::string(40, ' ')}}, nullptr,
       {upToRule(parent) + rule + " 318-44-2076"}, std::string(57, ' ') + rule + " 471-20-5583"},
      {"blank-filled number", {{"childSsn", std::string(11, ' ')}}, nullptr,
       {upToRule(parent) + rule + " 318-44-2076"}, upToRule(child) + rule + " "},
      {"leading and inner blanks kept", {{"childName", "  Wren  A.  Pemberton"}}, nullptr,
       {upToRule(parent) + rule + " 318-44-2076"},
       upToRule("    Wren  A.  Pemberton") + rule + " 471-20-5583"},
      // 40 characters reach column 42; the number still starts at column 60.
      {"name filling the field", {{"childName", std::string(40, 'W')}}, nullptr,
       {upToRule(parent) + rule + " 318-44-2076"},
       "  " + std::string(40, 'W') + std::string(15, ' ') + rule + " 471-20-5583"},
      // Names up to column 57 leave the rule at 58; one more and the rule
      // goes to column 58 of a new line.
      {"names up to column 57", json::object(), names55.c_str(),
       {"  " + names55 + rule + " 318-44-2076"}, upToRule(child) + rule + " 471-20-5583"},
      {"names reaching column 58", json::object(), names56.c_str(),
       {"  " + names56, std::string(57, ' ') + rule + " 318-44-2076"},
       upToRule(child) + rule + " 471-20-5583"},
      {"no names", json::object(), "", {std::string(57, ' ') + rule + " 318-44-2076"},
       upToRule(child) + rule + " 471-20-5583"},
  };
  for (const NameCase& test : cases) {
    SCOPED_TRACE(test.name);
    json description = sampleWith(kSample, test.fields);
    if (test.returnNames) description["state"]["returnNames"] = test.returnNames;
    ModuleResult result = printed(description);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    std::vector<std::string> lines = linesOf(result.printed);
    ASSERT_EQ(lines.size(), 75u + test.parentLines.size() - 1);
    for (std::size_t i = 0; i < test.parentLines.size(); ++i)
      EXPECT_EQ(line(lines, 22 + i), test.parentLines[i]);
    const std::size_t childAt = 24 + test.parentLines.size();
    EXPECT_EQ(line(lines, childAt - 1), cp437("Child's Name (first,initial, and last)                   │Child's SSN"));
    EXPECT_EQ(line(lines, childAt), test.childLine);
    EXPECT_EQ(line(lines, childAt + 1).substr(0, 3), cp437("───"));  // row 22 is not printed
  }
}

TEST(Form8814Test, AmountsTakeTheirCellsAndTheRowGoesOnAfterThem) {
  // Amounts too wide for their cells, one distinct figure each, show both
  // where a cell starts and that the rest of the row follows the amount.
  struct CellCase {
    int amount;
    std::size_t line;    // output line
    std::size_t column;  // where the cell starts
    std::string after;   // the rest of the row
  };
  const std::string right = "", middle = cp437("│"), inner = cp437("│▒▒▒▒▒▒▒▒▒▒│");
  const CellCase cells[] = {
      {1, 31, 70, right},  {2, 34, 48, inner},  {3, 40, 59, middle}, {4, 43, 59, middle},
      {5, 45, 70, right},  {6, 49, 70, right},  {7, 51, 70, right},  {8, 57, 70, right},
      {9, 61, 70, right},  {10, 63, 70, right}, {11, 68, 70, right},
  };
  json fields = json::object();
  for (const CellCase& cell : cells) fields["amount" + std::to_string(cell.amount)] = (100 + cell.amount) * 1e6;
  std::vector<std::string> wide = linesOf(printed(sampleWith(kSample, fields)).printed);
  std::vector<std::string> normal = linesOf(printed(sample(kSample)).printed);
  ASSERT_EQ(wide.size(), 75u);
  ASSERT_EQ(normal.size(), 75u);
  for (const CellCase& cell : cells) {
    SCOPED_TRACE("amount " + std::to_string(cell.amount));
    const std::string& row = line(normal, cell.line);
    const std::string& text = line(wide, cell.line);
    const std::string figure = "%" + std::to_string(100 + cell.amount) + ",000,000";
    const std::size_t at = cell.column - 1;
    EXPECT_EQ(text.substr(0, at), row.substr(0, at));
    EXPECT_EQ(text.substr(at, figure.size()), figure);
    EXPECT_EQ(text.substr(at + figure.size()), cell.after);
    EXPECT_EQ(row.size(), at + 10 + cell.after.size());  // the normal cell's width
  }
  // Every other line is as before.
  for (std::size_t n = 1; n <= normal.size(); ++n) {
    bool isCell = false;
    for (const CellCase& cell : cells) isCell = isCell || cell.line == n;
    if (!isCell) {
      EXPECT_EQ(line(wide, n), line(normal, n)) << "output line " << n;
    }
  }
}

TEST(Form8814Test, TheLastEntryOfTheChainIsPrinted) {
  json client = sample(kSample);
  json second = client["forms"][0];
  second["fields"]["amount11"] = 4321.0;
  second["fields"]["childName"] = "Juniper B. Pemberton";
  client["forms"].push_back(second);
  ModuleResult result = printed(client);
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  std::vector<std::string> lines = linesOf(result.printed);
  ASSERT_EQ(lines.size(), 75u);
  EXPECT_EQ(line(lines, 25).substr(0, 22), "  Juniper B. Pemberton");
  EXPECT_EQ(line(lines, 68).substr(69), "     4,321");
}

TEST(Form8814Test, QzmainDumpsTheRecordByItsFieldNames) {
  ScratchClient client;
  client.write(sample(kSample));
  json dump = dumpClientFiles(client.baseName());
  const json* fields = nullptr;
  for (const json& record : dump["records"])
    if (record.contains("fields") && record["fields"].contains("childName")) fields = &record["fields"];
  ASSERT_NE(fields, nullptr) << dump.dump(2);
  // By its line where the amount has one.
  const FieldSpec& amount = kForm8814Layout.field("amount");
  EXPECT_EQ((*fields)[describedName(amount, 1)], 1850.25);
  EXPECT_EQ((*fields)[describedName(amount, 20)], 198765.0);
  EXPECT_EQ((*fields)["childName"], "Wren A. Pemberton");
  EXPECT_EQ((*fields)["childSsn"], "471-20-5583");
  EXPECT_FALSE(fields->contains("amount21"));
}

}  // namespace
}  // namespace qz
