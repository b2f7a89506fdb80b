#include "description/value_names.h"

#include <span>

#include "modules/form3903/layout.h"
#include "modules/form4137/layout.h"
#include "modules/form8615/layout.h"
#include "modules/statements/layout.h"
#include "platform/text_case.h"

namespace qz {
namespace {

// The statement types, by the titles of their listing blocks.
constexpr ValueName kStatementTypes[] = {
    {"1", "ordinary wages"},           {"2", "civil service pension"},
    {"3", "military pension"},         {"4", "cost recovery pension"},
    {"5", "qualified state pension"},  {"6", "1099 pension or annuity"},
    {"7", "IRA distributions"},        {"8", "other income"},
    {"9", "qualified government wages"}, {"10", "church wages"},
    {"11", "gambling wages"},          {"12", "social security income"},
};

constexpr ValueName kOwnerCodes[] = {{"T", "taxpayer"}, {"S", "spouse"}};

// The check boxes of Form 3903's lines 17 and 18.
constexpr ValueName kCheckBoxes[] = {{"1", "box a"}, {"2", "box b"}};

// The parent's filing status on Form 8615, by the text beside its box.
constexpr ValueName kFilingStatuses[] = {
    {"1", "single"},
    {"2", "married filing jointly"},
    {"3", "married filing separately"},
    {"4", "head of household"},
    {"5", "qualifying widow(er)"},
};

struct NamedField {
  const RecordLayout* layout;
  const FieldSpec* field;
  std::span<const ValueName> names;
};

const NamedField kNamedFields[] = {
    {&kWageStatementLayout, &kWageStatementLayout.field("statementType"), kStatementTypes},
    {&kWageStatementLayout, &kWageStatementLayout.field("ownerCode"), kOwnerCodes},
    {&kForm3903Layout, &kForm3903Layout.field("line17CheckBox"), kCheckBoxes},
    {&kForm3903Layout, &kForm3903Layout.field("line18CheckBox"), kCheckBoxes},
    {&kForm4137Layout, &kForm4137Layout.field("copy1OwnerFlag"), kOwnerCodes},
    {&kForm4137Layout, &kForm4137Layout.field("copy2OwnerFlag"), kOwnerCodes},
    {&kForm8615Layout, &kForm8615Layout.field("parentFilingStatus"), kFilingStatuses},
};

}  // namespace

std::span<const ValueName> valueNames(const RecordLayout& layout, const FieldSpec& field) {
  for (const NamedField& named : kNamedFields)
    if (named.layout == &layout && named.field == &field) return named.names;
  return {};
}

std::optional<std::string_view> codeOfName(const RecordLayout& layout, const FieldSpec& field,
                                           std::string_view name) {
  for (const ValueName& value : valueNames(layout, field))
    if (value.name == name) return value.code;
  return std::nullopt;
}

std::optional<std::string_view> nameOfCode(const RecordLayout& layout, const FieldSpec& field,
                                           std::string_view code) {
  for (const ValueName& value : valueNames(layout, field))
    if (value.code == code) return value.name;
  return std::nullopt;
}

bool hasValueNames(const RecordLayout& layout, const FieldSpec& field) {
  return !valueNames(layout, field).empty();
}

std::string acceptedValues(const RecordLayout& layout, const FieldSpec& field) {
  std::string list;
  for (const ValueName& value : valueNames(layout, field)) {
    appendListed(list, "\"" + std::string(value.name) + "\" or \"" + std::string(value.code) + "\"");
  }
  return list;
}

std::optional<std::string_view> filingStatusCode(std::string_view name) {
  for (const ValueName& value : kFilingStatuses)
    if (value.name == name) return value.code;
  return std::nullopt;
}

bool isFilingStatusCode(std::string_view code) {
  for (const ValueName& value : kFilingStatuses)
    if (value.code == code) return true;
  return false;
}

std::span<const ValueName> filingStatusNames() { return kFilingStatuses; }

std::string filingStatusValues() {
  return acceptedValues(kForm8615Layout, kForm8615Layout.field("parentFilingStatus"));
}

}  // namespace qz
