#include "description/description_warnings.h"

#include <cmath>
#include <optional>
#include <string_view>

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

// The form a module prints, from its title: "Form 1040EZ".
std::string_view formOf(const RegisteredModule& module) {
  const std::string_view title = module.identity.title;
  return title.substr(0, title.find(','));
}

// A line value some module prints narrowed, by the lines and forms that
// print it so; a module printing every digit shows it as given.
void warnOfLineValue(int key, double value, const ReturnLineNames& lines,
                     DescriptionWarnings& warnings) {
  std::string lineNames;
  std::string forms;
  for (const PrintedReturnLine& printed : lines.lines()) {
    if (printed.key != key || !printed.module->form->narrowAmounts) continue;
    appendListed(lineNames, printed.line);
    const std::string form(formOf(*printed.module));
    if (forms.find(form) == std::string::npos) appendListed(forms, form, " and ");
  }
  if (lineNames.empty()) return;
  warnOfNarrowing(forms, value,
                  "\"state.returnLineValues\" entry " + std::to_string(key) + " (" + lineNames + ")",
                  warnings);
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
  warnings.push_back(where + ": \"" + text + "\" is not " + what + " in its usual shape " + shape +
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
    if (field.kind == FieldKind::mbfSingle || printsNarrowed(layout))
      warnOfNarrowing(layout.name, value.get<double>(), where, warnings);
    return;
  }
  if (hasValueNames(field) && value.is_string()) {
    std::string text = value.get<std::string>();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!text.empty() && !codeOfName(field, text) && !nameOfCode(field, text))
      warnings.push_back(where + ": \"" + text + "\" is none of its values (" +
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
  if (state.contains("filingStatus") && state["filingStatus"].is_string()) {
    // The modules test the code: "2" is married filing jointly.
    const std::string status = state["filingStatus"].get<std::string>();
    if (!status.empty() && !isFilingStatusCode(status))
      warnings.push_back("\"state.filingStatus\": \"" + status +
                         "\" is none of the filing statuses the modules know: " +
                         filingStatusValues());
  }
  if (state.contains("returnLineValues") && state["returnLineValues"].is_object()) {
    const Json& values = state["returnLineValues"];
    for (auto it = values.begin(); it != values.end(); ++it) {
      const std::optional<int> key = entryNumberOf(it.key());
      if (key && it.value().is_number())
        warnOfLineValue(*key, it.value().get<double>(), lines, warnings);
    }
  }
}

}  // namespace qz
