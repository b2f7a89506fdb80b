// Line names against the printed page: the member a form line's name finds
// is given two values in turn, and the page must change on the printed line
// of that form line, inside its cell only. A member named as not on the form
// must leave the page as it was.
//
// Over the other forms, a description that names a field by its line puts
// the value on the printed line of that name, a field not on the form
// prints nowhere, and the returnLineValues a module lists are the ones it
// prints, each on the line its name gives.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "frame/amount_format.h"
#include "modules/form2210/layout.h"
#include "modules/form4137/layout.h"
#include "modules/form4255/layout.h"
#include "modules/form8814/layout.h"
#include "modules/registry.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

struct LineCase {
  const char* program;
  const char* sample;
  const RecordLayout* layout;
  std::size_t record;   // in the sample's list of forms (or records)
  const char* name;     // a line name; for a member off the form, its own name
  const char* caption;  // the start of the printed line; nullptr: not on the form
  std::size_t column;   // where the cell starts, from 1
  std::size_t width = 10;
  std::size_t below = 0;       // the printed line this many lines under the caption
  std::size_t occurrence = 1;  // of the caption on the pages (copy 2 is the second)
};

// Two values of the member's kind that print apart.
json valueOf(FieldKind kind, bool second) {
  switch (kind) {
    case FieldKind::mbfDouble:
    case FieldKind::mbfSingle: return second ? 88.0 : 11.0;
    case FieldKind::flag: return second ? "Z" : "A";
    case FieldKind::text:
    case FieldKind::digits: break;
  }
  return second ? "09/09/09" : "01/01/01";  // a date fits every text field here
}

std::vector<std::string> pageWith(const LineCase& c, const std::string& member, const json& value) {
  json description = sample(c.sample);
  json& list = description.contains("forms") ? description["forms"] : description["records"];
  list.at(c.record)["fields"][member] = value;
  ModuleResult result = runFresh(c.program, description);
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  return linesOf(result.printed);
}

TEST(FormLinesTest, ALineNameFindsTheMemberPrintedOnThatLine) {
  const RecordLayout* const k2210 = &kForm2210Layout;
  const RecordLayout* const k4137 = &kForm4137Layout;
  const RecordLayout* const k4255 = &kForm4255Layout;
  const RecordLayout* const k8814 = &kForm8814Layout;
  const LineCase cases[] = {
      {"QZP2210", "quill.json", k2210, 0, "line1", "1  1989 tax after credits", 70},
      {"QZP2210", "quill.json", k2210, 0, "line12", "12 Enter the smaller", 70},
      // Column (a) has no amount on lines 15 to 17: its line 18 is amount 15.
      {"QZP2210", "quill.json", k2210, 0, "columnA.line14", "14  Est. Paid", 38},
      {"QZP2210", "quill.json", k2210, 0, "columnA.line18", "18  Line 16 minus 17", 38},
      {"QZP2210", "quill.json", k2210, 0, "columnB.line15", "15  Amount from L.21", 49},
      {"QZP2210", "quill.json", k2210, 0, "columnD.line20", "    enter L.13 minus L.18", 71},
      {"QZP2210", "quill.json", k2210, 0, "columnA.line23b", "  b No. days since L.23a", 38, 10, 1},
      {"QZP2210", "quill.json", k2210, 0, "columnD.line25c", "  c Enter (L.25b", 71},
      {"QZP2210", "quill.json", k2210, 0, "line26", "    Form 1041 line 29", 71},
      {"QZP2210", "quill.json", k2210, 0, "amount63", nullptr, 0},

      {"QZP4255", "recapture.json", k4255, 0, "firstProperty.line1", "1  Original rate", 37},
      {"QZP4255", "recapture.json", k4255, 0, "firstProperty.line2", "2  Date property placed", 37},
      {"QZP4255", "recapture.json", k4255, 0, "firstProperty.line3", "3  Cost or other basis", 37},
      {"QZP4255", "recapture.json", k4255, 0, "secondProperty.line8", "   Property . .", 48},
      {"QZP4255", "recapture.json", k4255, 0, "secondProperty.line11", "   (line 7 times line 10)", 48},
      {"QZP4255", "recapture.json", k4255, 0, "secondProperty.kindOfProperty", "    B     ", 13, 56},
      // The second record's first property is column C.
      {"QZP4255", "recapture.json", k4255, 1, "firstProperty.line1", "1  Original rate", 59},
      // The totals come from the second half of the last record.
      {"QZP4255", "recapture.json", k4255, 2, "line12", "12 Add line 11", 70},
      {"QZP4255", "recapture.json", k4255, 2, "line16", "   Enter here and on proper", 70},
      {"QZP4255", "recapture.json", k4255, 2, "firstTotal1", nullptr, 0},
      {"QZP4255", "recapture.json", k4255, 0, "firstAmount10", nullptr, 0},

      {"QZP4137", "tips.json", k4137, 0, "copy1.line1", "   through Jan 10.", 70},
      {"QZP4137", "tips.json", k4137, 0, "copy1.line6", "   subject to social security tax", 56},
      {"QZP4137", "tips.json", k4137, 0, "copy1.line9", "   and on Sch. U below", 70},
      {"QZP4137", "tips.json", k4137, 0, "copy1.line9", "Unreported tips subject", 70},
      {"QZP4137", "tips.json", k4137, 0, "copy2.line10", "10 Multiply line 9", 70, 10, 0, 2},
      {"QZP4137", "tips.json", k4137, 0, "copy2.employerName3", "Names of employers:", 3, 44, 3, 2},

      {"QZP8814", "election.json", k8814, 0, "line1a", "1a Enter your child's", 70},
      {"QZP8814", "election.json", k8814, 0, "line1b", "   on line 1a", 48},
      {"QZP8814", "election.json", k8814, 0, "line2b", "   Form 1099-DIV)", 59},
      {"QZP8814", "election.json", k8814, 0, "line8", "          15% (.15)", 70},
      {"QZP8814", "election.json", k8814, 0, "childName", "Child's Name", 3, 40, 1},
      {"QZP8814", "election.json", k8814, 0, "childSsn", "Child's Name", 60, 11, 1},
      {"QZP8814", "election.json", k8814, 0, "amount12", nullptr, 0},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.name + " in record " + std::to_string(c.record));
    const std::optional<FieldElement> found = c.layout->findElement(c.name);
    ASSERT_TRUE(found);
    const std::string member = elementName(*found->field, found->index);
    if (c.caption == nullptr) {
      EXPECT_EQ(formLineOf(*found->field, found->index), kNotOnForm);
    }
    const std::vector<std::string> before = pageWith(c, member, valueOf(found->field->kind, false));
    const std::vector<std::string> after = pageWith(c, member, valueOf(found->field->kind, true));
    if (c.caption == nullptr) {
      EXPECT_EQ(before, after);
      continue;
    }
    ASSERT_EQ(before.size(), after.size());
    const std::string caption = cp437(c.caption);
    std::size_t at = 0;
    for (std::size_t seen = 0; at < before.size(); ++at)
      if (before[at].starts_with(caption) && ++seen == c.occurrence) break;
    ASSERT_LT(at + c.below, before.size()) << "no line starts with the caption";
    const std::string& was = before[at + c.below];
    const std::string& now = after[at + c.below];
    EXPECT_NE(was, now) << was;
    ASSERT_EQ(was.size(), now.size()) << was << "\n" << now;
    for (std::size_t i = 0; i < was.size(); ++i) {
      if (was[i] == now[i]) continue;
      EXPECT_TRUE(i + 1 >= c.column && i + 1 < c.column + c.width)
          << "column " << i + 1 << " changed:\n" << was << "\n" << now;
    }
  }
}

// The page `program` prints in plain character mode for `description`.
ModuleResult printPlain(const std::string& program, const json& description) {
  ScratchClient client;
  client.write(description);
  SharedState state = client.state();
  state.runMode = 1;
  state.amountPattern = "##,###,###";  // the statement listing takes it from here
  return client.run(program, state);
}

TEST(FormLinesTest, ALineNameFillsTheLineOfThatNameAndAFieldNotOnTheFormPrintsNowhere) {
  struct Case {
    const char* program;  // run on its registered sample
    const char* name;  // a line name; for a field not on the form, its own name
    json value;
    const char* printed;  // how the value shows on the page
    // Where it shows: the `occurrence`-th line holding `label`, or the line
    // `linesAfter` below it; no label: nowhere.
    const char* label;
    int occurrence;
    int linesAfter;
  };
  const Case cases[] = {
      {"QZPW2", "federalWithholding", 86420.0, "86,420", " Fed. Withholding:", 1, 0},
      {"QZPW2", "socialSecurityTips", 86420.0, "86,420", "   Soc. Sec. Tips:", 1, 0},
      {"QZPW2", "from", "Quorndale Sawmill", "Quorndale Sawmill", "From: ", 1, 0},
      {"QZPW2", "amount11", 97531.0, "97,531", nullptr, 0, 0},
      {"QZP8615", "line1", 86420.0, "86,420", "|  1|", 1, 0},
      {"QZP8615", "line12b", 86420.0, "86,420.00", "|12b|", 1, 0},
      {"QZP8615", "line18", 86420.0, "86,420", "| 18|", 1, 0},
      {"QZP8615", "amount20", 97531.0, "97,531", nullptr, 0, 0},
      {"QZPEST", "voucher1.amount", 86420.0, "86,420", "1 Amount of payment", 1, 1},
      {"QZPEST", "voucher4.amount", 86420.0, "86,420", "1 Amount of payment", 4, 1},
      {"QZPEST", "amount1", 97531.0, "97,531", nullptr, 0, 0},
      {"QZP3800", "line1", 86420.0, "86,420", "| 1|", 1, 0},
      {"QZP3800", "line17", 86420.0, "86,420", "|17|", 1, 0},
      {"QZP3800", "amount18", 97531.0, "97,531", nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.name);
    const RegisteredModule* module = registeredModule(c.program);
    const RecordLayout* layout = module->layout;
    ASSERT_NE(layout, nullptr);
    const std::optional<FieldElement> found = layout->findElement(c.name);
    ASSERT_TRUE(found);
    const std::string_view line = formLineOf(*found->field, found->index);
    EXPECT_EQ(line, c.label ? std::string_view(c.name) : kNotOnForm);

    // The sample with the field given under the name alone.
    json description = sample(std::string(module->sample));
    json& fields = description["forms"][0]["fields"];
    fields.erase(elementName(*found->field, found->index));
    fields[c.name] = c.value;
    const ModuleResult result = printPlain(c.program, description);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    if (!c.label) {
      EXPECT_EQ(result.printed.find(c.printed), std::string::npos);
      continue;
    }
    const std::vector<std::string> lines = linesOf(result.printed);
    std::size_t at = 0;
    for (int seen = 0; at < lines.size(); ++at)
      if (lines[at].find(c.label) != std::string::npos && ++seen == c.occurrence) break;
    ASSERT_LT(at + static_cast<std::size_t>(c.linesAfter), lines.size()) << "no such line";
    EXPECT_NE(lines[at + static_cast<std::size_t>(c.linesAfter)].find(c.printed), std::string::npos)
        << lines[at + static_cast<std::size_t>(c.linesAfter)];
  }
}

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Each key a module lists is printed once, on the line its name numbers
// ("form6251.line4a" on the line whose box before the amount reads 4a), and
// no other key of the state is printed at all.
TEST(FormLinesTest, TheReturnLinesAModuleListsAreSortedUniqueAndPrintedOnTheirLines) {
  constexpr int kUnlistedKeys = 1000;  // keys 0 to 999 hold the values the modules read
  constexpr double kUnlisted = 5555555.0;
  // Both forms that print the shared values list them.
  EXPECT_FALSE(registeredModule("QZP6251")->form->returnLines.empty());
  EXPECT_FALSE(registeredModule("QZP1040Z")->form->returnLines.empty());
  std::set<std::string_view> names;
  for (const RegisteredModule& row : registeredModules()) {
    const std::span<const ReturnLine> listed = row.form->returnLines;
    if (listed.empty()) continue;
    SCOPED_TRACE(std::string(row.identity.name));
    json description = sample(std::string(row.sample));
    json values = json::object();
    for (int key = 0; key < kUnlistedKeys; ++key) values[std::to_string(key)] = kUnlisted;
    for (std::size_t i = 0; i < listed.size(); ++i) {
      if (i > 0) {
        EXPECT_LT(listed[i - 1].key, listed[i].key) << "not sorted by key";
      }
      EXPECT_TRUE(names.insert(listed[i].formLine).second) << listed[i].formLine << " twice";
      EXPECT_TRUE(layout_detail::isFormLineName(listed[i].formLine)) << listed[i].formLine;
      values[std::to_string(listed[i].key)] = 1000000.0 + listed[i].key;
    }
    description["state"]["returnLineValues"] = values;
    const ModuleResult result = printPlain(std::string(row.identity.name), description);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.printed.find(formatWithPattern(kUnlisted, "#,###,###")), std::string::npos)
        << "a key the module does not list is printed";

    const std::vector<std::string> lines = linesOf(result.printed);
    for (const ReturnLine& returnLine : listed) {
      SCOPED_TRACE(std::string(returnLine.formLine));
      const std::string printed = formatWithPattern(1000000.0 + returnLine.key, "#,###,###");
      std::vector<std::string> holding;
      for (const std::string& l : lines)
        if (l.find(printed) != std::string::npos) holding.push_back(l);
      ASSERT_EQ(holding.size(), 1u) << "key " << returnLine.key << " printed as " << printed;
      // The line's box: the text before the amount, without blanks and rules.
      std::string before = holding[0].substr(0, holding[0].find(printed));
      while (!before.empty() && !isWordCharacter(before.back())) before.pop_back();
      const std::string_view name = returnLine.formLine;
      const std::size_t lineAt = name.rfind(".line");
      ASSERT_NE(lineAt, std::string_view::npos) << "not named form.lineN";
      const std::string_view number = name.substr(lineAt + 5);
      EXPECT_TRUE(before.size() > number.size() && before.ends_with(number) &&
                  !isWordCharacter(before[before.size() - number.size() - 1]))
          << holding[0];
    }
  }
}

}  // namespace
}  // namespace qz
