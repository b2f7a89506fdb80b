#include "description/description_warnings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/message_text.h"
#include "frame/amount_format.h"
#include "frame/client_files.h"
#include "modules/form8615/layout.h"
#include "modules/form8814/layout.h"
#include "platform/cp437.h"
#include "description/field_words.h"
#include "description/value_names.h"
#include "platform/text_case.h"

namespace qz {
namespace {

using Json = nlohmann::json;

std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// An amount whose printed digits change when narrowed: compared at whole
// dollars, or at cents when the value has cents.
void warnOfNarrowing(std::string_view formName, double value, const std::string& where,
                     DescriptionWarnings& warnings) {
  const double narrowed = static_cast<float>(value);
  if (narrowed == value || !std::isfinite(narrowed)) return;
  const bool cents = std::round(value) != value;
  const std::string_view pattern = cents ? "###,###,###,###,###.##" : "###,###,###,###,###";
  const std::string given = trimmed(formatWithPattern(value, pattern));
  const std::string printed = trimmed(formatWithPattern(narrowed, pattern));
  if (given == printed) return;
  const std::string sign = value < 0 ? "-" : "";
  warnings.push_back(where + ": " + sign + given + " has more digits than " +
                     std::string(formName) + " prints: it prints as " + sign + printed +
                     " (the file holds it as given)");
}

// Digits grouped by three as the forms print them: "9,007,199,254,740,993".
std::string grouped(const std::string& digits) {
  const std::size_t first = digits.starts_with('-') ? 1 : 0;
  std::string text = digits.substr(0, first);
  for (std::size_t i = first; i < digits.size(); ++i) {
    if (i > first && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string wholeText(double value) {
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", value);
  return grouped(text);
}

// An amount given as a whole number that a binary real cannot hold (more
// than about 16 digits): what is kept is the nearest it can.
void warnOfUnkept(const Json& value, const std::string& where, const char* holder, DescriptionWarnings& warnings) {
  if (!value.is_number_integer()) return;
  const double kept = value.get<double>();
  const bool exact = value.is_number_unsigned()
                         ? static_cast<long double>(kept) == static_cast<long double>(value.get<std::uint64_t>())
                         : static_cast<long double>(kept) == static_cast<long double>(value.get<std::int64_t>());
  if (exact) return;
  const std::string given = value.is_number_unsigned() ? std::to_string(value.get<std::uint64_t>())
                                                       : std::to_string(value.get<std::int64_t>());
  warnings.push_back(where + ": " + grouped(given) + " has more digits than an amount keeps (about 16): " +
                     holder + " holds " + wholeText(kept));
}

// A value as given, with its cents when it has any.
std::string givenText(double value) {
  const bool cents = std::round(value) != value;
  return (value < 0 ? "-" : "") +
         trimmed(formatWithPattern(value, cents ? "###,###,###,###,###,###,###,###.##" : "###,###,###,###,###,###,###,###"));
}

// A line value too wide for the forms' amount column, which prints it as
// "%" and its digits in place of the column; "" when it fits.
std::string overflowOf(double printed) {
  const std::string text = formatAmount(printed, kStandardPattern, kNegativePattern, false);
  return text.find('%') == std::string::npos ? std::string() : trimmed(text);
}

// The form a module prints, from its title: "Form 1040EZ".
std::string_view formOf(const RegisteredModule& module) {
  const std::string_view title = module.identity.title;
  return title.substr(0, title.find(','));
}

// A line value some module prints otherwise than given, by the lines and
// forms that print it so: narrowed to single precision, or too wide for the
// amount column (whatever its width, the same rule: what prints is said).
void warnOfLineValue(int key, const Json& given, const ReturnLineNames& lines,
                     DescriptionWarnings& warnings) {
  const double value = given.get<double>();
  // The forms that print it narrowed, then those that print every digit.
  for (const bool narrowing : {true, false}) {
    std::string lineNames;
    std::string forms;
    for (const PrintedReturnLine& printed : lines.lines()) {
      if (printed.key != key || printed.module->form->narrowAmounts != narrowing) continue;
      appendListed(lineNames, printed.line);
      const std::string form(formOf(*printed.module));
      if (forms.find(form) == std::string::npos) appendListed(forms, form, " and ");
    }
    if (lineNames.empty()) continue;
    const std::string where = "\"state.returnLineValues\" entry " + std::to_string(key) + " (" + lineNames + ")";
    const std::size_t before = warnings.size();
    if (narrowing) warnOfNarrowing(forms, value, where, warnings);
    const std::string overflow = overflowOf(narrowing ? static_cast<float>(value) : value);
    if (overflow.empty()) continue;
    const std::string wide = "wider than the amount column of " + forms + " (99,999,999 at most): it prints as " + overflow;
    if (warnings.size() > before)
      warnings.back() += "; " + wide;
    else
      warnings.push_back(where + ": " + givenText(value) + " is " + wide);
  }
}

bool digitsAt(const std::string& text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
  return true;
}

// NNN-NN-NNNN.
bool isSsnShape(const std::string& text) {
  return text.size() == 11 && digitsAt(text, 0, 3) && text[3] == '-' && digitsAt(text, 4, 2) &&
         text[6] == '-' && digitsAt(text, 7, 4);
}

// NNNNN or NNNNN-NNNN.
bool isZipShape(const std::string& text) {
  if (text.size() == 5) return digitsAt(text, 0, 5);
  return text.size() == 10 && digitsAt(text, 0, 5) && text[5] == '-' && digitsAt(text, 6, 4);
}

void warnOfShape(const Json& value, bool (*isShape)(const std::string&), const char* shape,
                 const std::string& what, const std::string& where, DescriptionWarnings& warnings) {
  if (!value.is_string()) return;
  std::string text = value.get<std::string>();
  while (!text.empty() && text.back() == ' ') text.pop_back();
  if (text.empty() || isShape(text)) return;
  warnings.push_back(where + ": \"" + escapedControls(text) + "\" is not " + what + " in its usual shape " + shape +
                     " (it prints as given)");
}

void warnOfSsn(const Json& value, const std::string& where, DescriptionWarnings& warnings) {
  warnOfShape(value, isSsnShape, "NNN-NN-NNNN", "a social security number", where, warnings);
}

}  // namespace

void warnOfField(const RecordLayout& layout, const FieldSpec& field, const Json& value,
                 const std::string& where, DescriptionWarnings& warnings) {
  if ((field.kind == FieldKind::mbfDouble || field.kind == FieldKind::mbfSingle) &&
      value.is_number()) {
    warnOfUnkept(value, where, "the file", warnings);
    if (field.kind == FieldKind::mbfSingle || printsNarrowed(layout)) {
      const std::size_t before = warnings.size();
      warnOfNarrowing(layout.name, value.get<double>(), where, warnings);
      // Narrowed past the column (99,999,999 becomes 100,000,000): what
      // prints in its place, as for a line value. A value already wider is
      // said of the file written (clientfiles/client_checks.h).
      const std::string overflow = overflowOf(static_cast<float>(value.get<double>()));
      if (warnings.size() > before && !overflow.empty())
        warnings.back() += "; wider than the amount column of " + std::string(layout.name) +
                           " (99,999,999 at most): it prints as " + overflow;
    }
    return;
  }
  if (hasValueNames(field) && value.is_string()) {
    std::string text = value.get<std::string>();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && !codeOfName(field, text) && !nameOfCode(field, text))
      warnings.push_back(where + ": \"" + escapedControls(text) + "\" is none of its values (" +
                         acceptedValues(field) + "); the file holds it as given");
    return;
  }
  if (&layout == &kClientRecordLayout && &field == &kClientRecordLayout.field("zipCode"))
    warnOfShape(value, isZipShape, "NNNNN or NNNNN-NNNN", "a ZIP code", where, warnings);
  else if ((&layout == &kForm8615Layout && &field == &kForm8615Layout.field("parentSsn")) ||
           (&layout == &kForm8814Layout && &field == &kForm8814Layout.field("childSsn")))
    warnOfSsn(value, where, warnings);
}

void warnOfState(const Json& state, DescriptionWarnings& warnings, const ReturnLineNames& lines) {
  for (const char* key : {"taxpayerSsn", "spouseSsn"})
    if (state.contains(key)) warnOfSsn(state[key], std::string("\"state.") + key + "\"", warnings);
  if (state.contains("returnLineValues") && state["returnLineValues"].is_object()) {
    const Json& values = state["returnLineValues"];
    for (auto it = values.begin(); it != values.end(); ++it) {
      const std::optional<int> key = entryNumberOf(it.key());
      if (!key || !it.value().is_number()) continue;
      warnOfUnkept(it.value(), "\"state.returnLineValues\" entry " + std::to_string(*key), "the state",
                   warnings);
      warnOfLineValue(*key, it.value(), lines, warnings);
    }
  }
}

}  // namespace qz
