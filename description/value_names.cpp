/*
 * Translates between the short codes stored in some fields and the words a description may use for
 * them. A field's code table selects one of the fixed lists here, and the lookups in both
 * directions, the test for names and the message text all go through that choice. The filing
 * status functions read their list directly, as the state value has no field to choose by.
 */
#include "description/value_names.h"

#include <span>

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

// A pair of check boxes, a and b.
constexpr ValueName kCheckBoxes[] = {{"1", "box a"}, {"2", "box b"}};

// The filing statuses, by the text beside their boxes on the forms.
constexpr ValueName kFilingStatuses[] = {
    {"1", "single"},
    {"2", "married filing jointly"},
    {"3", "married filing separately"},
    {"4", "head of household"},
    {"5", "qualifying widow(er)"},
};

}  // namespace

// The spans point into constant tables, so they stay valid for the whole program. A new code table
// needs a case here, or its fields count as having no names.
std::span<const ValueName> valueNames(const FieldSpec& field) {
  switch (field.codes) {
    case CodeTable::owner: return kOwnerCodes;
    case CodeTable::statementType: return kStatementTypes;
    case CodeTable::checkBox: return kCheckBoxes;
    case CodeTable::filingStatus: return kFilingStatuses;
    case CodeTable::none: break;
  }
  return {};
}

// The comparison is exact, letter case included: for an owner field "taxpayer" gives "T", while
// "Taxpayer" and "T" give none.
std::optional<std::string_view> codeOfName(const FieldSpec& field, std::string_view name) {
  for (const ValueName& value : valueNames(field))
    if (value.name == name) return value.code;
  return std::nullopt;
}

// Padding must be removed beforehand, since "T " equals no code in the table.
std::optional<std::string_view> nameOfCode(const FieldSpec& field, std::string_view code) {
  for (const ValueName& value : valueNames(field))
    if (value.code == code) return value.name;
  return std::nullopt;
}

bool hasValueNames(const FieldSpec& field) {
  return !valueNames(field).empty();
}

namespace {

// Entries keep the table's order, and an empty table gives an empty text.
std::string listed(std::span<const ValueName> values) {
  std::string list;
  for (const ValueName& value : values)
    appendListed(list, "\"" + std::string(value.name) + "\" or \"" + std::string(value.code) + "\"");
  return list;
}

}  // namespace

std::string acceptedValues(const FieldSpec& field) { return listed(valueNames(field)); }

std::optional<std::string_view> filingStatusCode(std::string_view name) {
  for (const ValueName& value : kFilingStatuses)
    if (value.name == name) return value.code;
  return std::nullopt;
}

// Compares text, not numbers: "2" is a status, while "02", "6" and blank are not.
bool isFilingStatusCode(std::string_view code) {
  for (const ValueName& value : kFilingStatuses)
    if (value.code == code) return true;
  return false;
}

std::span<const ValueName> filingStatusNames() { return kFilingStatuses; }

std::string filingStatusValues() { return listed(kFilingStatuses); }

}  // namespace qz
