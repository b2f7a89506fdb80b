// applyDescriptionState: a description's "state" values into the state.
#include <map>
#include <optional>
#include <vector>

#include "description/client_description.h"
#include "platform/message_text.h"
#include "description/description_text.h"
#include "description/nearest_name.h"
#include "description/return_line_names.h"
#include "description/value_names.h"

namespace qz {
namespace {

using Json = nlohmann::json;

// The variables a description may give: those the main module fills, by
// the names the state file gives every variable.
const std::vector<std::string>& inputNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    const Json all = Json::parse(serializeSharedState(SharedState{}));
    for (auto it = all.begin(); it != all.end(); ++it)
      if (variableRole(it.key()) == VariableRole::mainModuleInput) list.push_back(it.key());
    return list;
  }();
  return names;
}

// A value of the wrong kind, said in plain words, for a variable of the
// block (the kind the state file's reader takes for it).
void checkKind(const std::string& name, const Json& value) {
  const std::string where = "\"state." + name + "\"";
  const std::optional<VariableKind> kind = variableKind(name);
  if (!kind) return;
  switch (*kind) {
    case VariableKind::text:
      descriptionText(value, where);
      return;
    case VariableKind::number:
      if (!value.is_number())
        throw Refusal(where + " must be a number, not " + kindOfValue(value));
      return;
    case VariableKind::printerCodes:
      if (!value.is_array() || value.size() != 8)
        throw Refusal(where + " must be a list of 8 texts, not " + kindOfValue(value) +
                               (value.is_array() ? " of " + std::to_string(value.size()) : ""));
      for (std::size_t i = 0; i < value.size(); ++i)
        descriptionText(value[i],
                        where.substr(0, where.size() - 1) + "[" + std::to_string(i) + "]\"");
      return;
    case VariableKind::lineValues:
      if (!value.is_object())
        throw Refusal(where +
                               " must be an object of entry numbers or form lines and "
                               "amounts, such as {\"12\": 1.5}, not " +
                               kindOfValue(value));
      return;
  }
}

// returnLineValues keys: each an entry number or a line a module prints,
// and no entry given twice (by number and name, or as "12" and "012").
// A code as the modules test it, exactly ("2 " is not "2"), or none given.
bool isKnownFilingStatus(const std::string& text) { return text.empty() || isFilingStatusCode(text); }

void checkLineValueKeys(const Json& values) {
  const ReturnLineNames& names = registeredReturnLines();
  std::map<int, std::string> given;
  for (auto it = values.begin(); it != values.end(); ++it) {
    std::optional<int> number = entryNumberOf(it.key());
    if (!number) number = names.keyOf(it.key());
    if (!number)
      throw Refusal("\"state.returnLineValues\" has no key \"" + escapedControls(it.key()) +
                             "\": its keys are entry numbers (\"12\") or the form lines the "
                             "modules print them on" +
                             didYouMean(it.key(), names.names()));
    auto [first, isNew] = given.try_emplace(*number, it.key());
    if (!isNew)
      throw Refusal("\"state.returnLineValues\" gives entry " + std::to_string(*number) +
                             " twice, as \"" + escapedControls(first->second) + "\" and \"" + escapedControls(it.key()) +
                             "\"; give it once");
  }
}

}  // namespace

Json describedState(const Json& description) {
  Json values = description.value("state", Json());
  if (values.is_object() && values.contains("filingStatus") && values["filingStatus"].is_string()) {
    if (auto code = filingStatusCode(values["filingStatus"].get<std::string>()))
      values["filingStatus"] = std::string(*code);
  }
  if (values.is_object() && values.contains("returnLineValues"))
    values["returnLineValues"] =
        numberedLineValues(values["returnLineValues"], registeredReturnLines());
  return values;
}

void applyDescriptionState(const Json& description, SharedState& state) {
  if (!description.contains("state")) return;
  const Json values = describedState(description);
  if (!values.is_object())
    throw Refusal("\"state\" must be an object, not " + kindOfValue(values));
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (variableRole(it.key()) != VariableRole::mainModuleInput)
      throw Refusal("\"state\" has no value \"" + escapedControls(it.key()) +
                             "\" that the main module fills" + didYouMean(it.key(), inputNames()));
    checkKind(it.key(), it.value());
  }
  // The modules test the code ("2"): a status none of them knows would print
  // as no filing status at all, so it is refused, as the schema refuses it.
  if (values.contains("filingStatus") && values["filingStatus"].is_string() &&
      !isKnownFilingStatus(values["filingStatus"].get<std::string>())) {
    const std::string given = description["state"]["filingStatus"].get<std::string>();
    std::vector<std::string> names;
    for (const ValueName& status : filingStatusNames()) names.emplace_back(status.name);
    throw Refusal("\"state.filingStatus\": \"" + escapedControls(given) +
                           "\" is not a filing status" + didYouMean(given, names) + " (give " +
                           filingStatusValues() + ")");
  }
  // Before the names became numbers, which would merge an entry given twice.
  if (values.contains("returnLineValues"))
    checkLineValueKeys(description["state"]["returnLineValues"]);
  // The state file's own reader checks the rest (ranges, entry numbers).
  SharedState given;
  try {
    given = parseSharedState(values.dump(), "the description's \"state\"");
  } catch (const StateFileError& problem) {
    throw Refusal(problem.what());
  }
  for (auto it = values.begin(); it != values.end(); ++it) copyVariable(it.key(), given, state);
}

}  // namespace qz
