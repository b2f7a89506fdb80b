// Form lines by name, held against what the modules print: a description
// that names a field by its line puts the value on the printed line of that
// name, a field not on the form prints nowhere, and the returnLineValues a
// module lists are the ones it prints, each on the line its name gives.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "frame/amount_format.h"
#include "modules/registry.h"
#include "tests/support/fixtures.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using nlohmann::json;
using namespace testing;

// The page `program` prints in plain character mode for `description`.
ModuleResult printPlain(const std::string& program, const json& description) {
  ScratchClient client;
  client.write(description);
  SharedState state = client.state();
  state.runMode = 1;
  state.amountPattern = "##,###,###";  // the statement listing takes it from here
  return client.run(program, state);
}

TEST(LineNamesTest, ALineNameFillsTheLineOfThatNameAndAFieldNotOnTheFormPrintsNowhere) {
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
    const std::string_view line = lineOf(*found->field, found->index);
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
TEST(LineNamesTest, TheReturnLinesAModuleListsAreSortedUniqueAndPrintedOnTheirLines) {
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
      EXPECT_TRUE(names.insert(listed[i].line).second) << listed[i].line << " twice";
      EXPECT_TRUE(layout_detail::isLineName(listed[i].line)) << listed[i].line;
      values[std::to_string(listed[i].key)] = 1000000.0 + listed[i].key;
    }
    description["state"]["returnLineValues"] = values;
    const ModuleResult result = printPlain(std::string(row.identity.name), description);
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    EXPECT_EQ(result.printed.find(formatWithPattern(kUnlisted, "#,###,###")), std::string::npos)
        << "a key the module does not list is printed";

    const std::vector<std::string> lines = linesOf(result.printed);
    for (const ReturnLine& entry : listed) {
      SCOPED_TRACE(std::string(entry.line));
      const std::string printed = formatWithPattern(1000000.0 + entry.key, "#,###,###");
      std::vector<std::string> holding;
      for (const std::string& l : lines)
        if (l.find(printed) != std::string::npos) holding.push_back(l);
      ASSERT_EQ(holding.size(), 1u) << "key " << entry.key << " printed as " << printed;
      // The line's box: the text before the amount, without blanks and rules.
      std::string before = holding[0].substr(0, holding[0].find(printed));
      while (!before.empty() && !isWordCharacter(before.back())) before.pop_back();
      const std::string_view name = entry.line;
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
