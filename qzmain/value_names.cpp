/*
 * Holds the names for the codes of two wage statement fields and looks them up in both directions.
 * codeOfName and nameOfCode both get their table from namesOf, which gives an empty one for every
 * other field, so a lookup there ends in nullopt.
 */
#include "qzmain/value_names.h"

#include <span>

#include "modules/statements/layout.h"

namespace qz {
namespace {

struct ValueName {
  std::string_view code;
  std::string_view name;
};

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

// Layout and field are compared by address, not by content: the caller must pass
// kWageStatementLayout itself and a field taken from it, as a copy of either finds no names.
std::span<const ValueName> namesOf(const RecordLayout& layout, const FieldSpec& field) {
  if (&layout != &kWageStatementLayout) return {};
  if (&field == &kWageStatementLayout.field("statementType")) return kStatementTypes;
  if (&field == &kWageStatementLayout.field("ownerCode")) return kOwnerCodes;
  return {};
}

}  // namespace

// The match is exact, letter case included: "spouse" gives "S", while "Spouse" or "S" gives none.
std::optional<std::string_view> codeOfName(const RecordLayout& layout, const FieldSpec& field,
                                           std::string_view name) {
  for (const ValueName& value : namesOf(layout, field))
    if (value.name == name) return value.code;
  return std::nullopt;
}

std::optional<std::string_view> nameOfCode(const RecordLayout& layout, const FieldSpec& field,
                                           std::string_view code) {
  for (const ValueName& value : namesOf(layout, field))
    if (value.code == code) return value.name;
  return std::nullopt;
}

}  // namespace qz
