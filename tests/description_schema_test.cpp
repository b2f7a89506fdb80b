// The schema and the reference page of descriptions against the reader they
// describe: every name the schema offers the reader takes, every field the
// reader takes the schema names, its bounds are the file's, and the
// committed page and schema are what the tables make now.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "frame/client_files.h"
#include "frame/mbf.h"
#include "modules/registry.h"
#include "description/client_description.h"
#include "description/description_parts.h"
#include "description/field_words.h"
#include "description/form_layouts.h"
#include "description/reference.h"
#include "description/schema.h"

namespace qz {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The description that gives `fields` to the record of `layout`.
json describing(const RecordLayout& layout, const json& fields) {
  if (&layout == &kClientRecordLayout) return {{"clientRecord", fields}};
  if (&layout == &kDependentsLayout) return {{"dependents", fields}};
  if (&layout == &kDirectoryLayout) return {{"directory", json::array({fields})}};
  return {{"forms", {{{"form", layout.formCode}, {"fields", fields}}}}};
}

std::vector<const RecordLayout*> describedLayouts() {
  std::vector<const RecordLayout*> layouts{&kClientRecordLayout, &kDependentsLayout,
                                           &kDirectoryLayout};
  for (const RecordLayout* layout : formLayouts()) layouts.push_back(layout);
  return layouts;
}

const ordered_json& fieldsDefOf(const ordered_json& schema, const RecordLayout& layout) {
  const std::string name =
      "fields-" + (layout.formCode.empty() ? std::string(layout.name) : formName(layout));
  return schema.at("$defs").at(name);
}

// What QZMAIN write would say of a description: its warnings, or why it
// refuses it; nothing when it takes it quietly.
std::string saidOf(const json& description) {
  try {
    const ClientFiles files = prepareClientFiles(description);
    return files.warnings.empty() ? "" : "warns: " + files.warnings[0];
  } catch (const Refusal& problem) {
    return std::string("refuses: ") + problem.what();
  }
}

// A value every field of its kind takes: blank, or 0.
json plainValue(const FieldSpec& field) {
  return field.kind == FieldKind::text || field.kind == FieldKind::flag ? json("") : json(0);
}

TEST(DescriptionSchemaTest, NamesEveryFieldByItsNameAndLineAndTheReaderTakesThemAll) {
  const ordered_json schema = descriptionSchema();
  for (const RecordLayout* layout : describedLayouts()) {
    SCOPED_TRACE(layoutLabel(*layout));
    const ordered_json& def = fieldsDefOf(schema, *layout);
    EXPECT_EQ(def.at("additionalProperties"), false);
    std::set<std::string> expected;
    for (const FieldSpec& field : layout->fields)
      for (int k = 1; k <= field.count; ++k) {
        expected.insert(elementName(field, k));
        if (const std::string line = lineNameOf(field, k); !line.empty()) expected.insert(line);
      }
    std::set<std::string> named;
    // Every field by its own name, and by its line where it has one: a
    // field is given once.
    json byName = json::object();
    json byLine = json::object();
    for (const auto& [name, member] : def.at("properties").items()) {
      named.insert(name);
      const std::optional<FieldElement> element = layout->findElement(name);
      ASSERT_TRUE(element) << name << " is no field of the layout";
      const bool ownName = elementName(*element->field, element->index) == name;
      (ownName ? byName : byLine)[name] = plainValue(*element->field);
      // A coded field's every value is taken, and without a warning.
      if (member.contains("enum")) {
        for (const auto& value : member.at("enum"))
          EXPECT_EQ(saidOf(describing(*layout, {{name, value}})), "")
              << name << " = " << value.dump();
      }
    }
    EXPECT_EQ(named, expected);
    EXPECT_EQ(saidOf(describing(*layout, byName)), "");
    EXPECT_EQ(saidOf(describing(*layout, byLine)), "");
  }
}

TEST(DescriptionSchemaTest, AmountBoundsAreThoseOfTheFilesReals) {
  const ordered_json schema = descriptionSchema();
  struct Case {
    const char* def;
    bool (*encode)(double, std::uint8_t*);
  };
  for (const Case& c : {Case{"amount", encodeMbfDouble}, Case{"singleAmount", encodeMbfSingle}}) {
    SCOPED_TRACE(c.def);
    const ordered_json& number = schema.at("$defs").at(c.def).at("anyOf").at(0);
    const double limit = number.at("exclusiveMaximum").get<double>();
    EXPECT_EQ(number.at("exclusiveMinimum").get<double>(), -limit);
    std::uint8_t bytes[8];
    EXPECT_FALSE(c.encode(limit, bytes));
    EXPECT_FALSE(c.encode(-limit, bytes));
    EXPECT_TRUE(c.encode(std::nextafter(limit, 0.0), bytes));
    EXPECT_TRUE(c.encode(-std::nextafter(limit, 0.0), bytes));
  }
}

TEST(DescriptionSchemaTest, StateValuesAreTheMainModulesInputsAndTheirLineNamesAreTaken) {
  const ordered_json schema = descriptionSchema();
  const ordered_json& state = schema.at("$defs").at("state");
  EXPECT_EQ(state.at("additionalProperties"), false);
  std::set<std::string> named;
  for (const auto& [name, value] : state.at("properties").items()) {
    named.insert(name);
    EXPECT_EQ(variableRole(name), VariableRole::mainModuleInput) << name;
    EXPECT_TRUE(value.contains("description")) << name << " has no words";
    if (value.contains("enum")) {
      for (const auto& code : value.at("enum"))
        EXPECT_EQ(saidOf({{"state", {{name, code}}}}), "") << name << " = " << code.dump();
    }
  }
  std::set<std::string> inputs;
  for (const StateInput& input : stateInputs()) inputs.insert(input.name);
  EXPECT_EQ(named, inputs);
  // The returnLineValues the modules print, by their line names.
  for (const RegisteredModule& row : registeredModules())
    for (const ReturnLine& line : row.form->returnLines) {
      SharedState given;
      const json values = {{"state", {{"returnLineValues", {{line.line, 2.5}}}}}};
      EXPECT_NO_THROW(applyDescriptionState(values, given)) << line.line;
      EXPECT_EQ(given.returnLineValue(line.key), 2.5) << line.line;
    }
}

TEST(DescriptionSchemaTest, ADescriptionMayNameItsSchemaAndIsWrittenAsWithout) {
  const json without = {{"clientRecord", {{"city", "Ashford Falls"}}}};
  json with = without;
  with["$schema"] = "description.schema.json";
  ASSERT_EQ(saidOf(with), "");
  const ClientFiles plain = prepareClientFiles(without);
  const ClientFiles named = prepareClientFiles(with);
  EXPECT_EQ(named.directory, plain.directory);
  EXPECT_EQ(named.returnData, plain.returnData);
  EXPECT_FALSE(named.state);
}

// The committed file against what the tables make now, naming the first
// line that differs and the command that makes it again.
void expectCurrent(const std::string& path, const std::string& made, const std::string& command) {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream committed;
  committed << in.rdbuf();
  if (committed.str() == made) return;
  std::istringstream a(committed.str()), b(made);
  std::string lineA, lineB;
  int line = 0;
  while (true) {
    ++line;
    const bool moreA = static_cast<bool>(std::getline(a, lineA));
    const bool moreB = static_cast<bool>(std::getline(b, lineB));
    if (!moreA || !moreB || lineA != lineB) break;
  }
  ADD_FAILURE() << path << " is not what the tables make now (first at line " << line
                << ":\n  committed: " << lineA << "\n  made:      " << lineB
                << ")\nmake it again from the repository's root: build/default/bin/" << command;
}

TEST(GeneratedDocsTest, ReferencePageAndSchemaAreCurrent) {
  expectCurrent(kReferencePath, descriptionReference(), kReferenceCommand);
  expectCurrent(kSchemaPath, descriptionSchema().dump(2) + "\n", kSchemaCommand);
}

}  // namespace
}  // namespace qz
