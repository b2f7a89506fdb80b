/*
 * Keeps the wording for a description's parts and state values, and joins the latter with the kind
 * and role the shared state code reports for each variable. The parts and printer code names are
 * handed out as views of constant tables. The state inputs are instead built on the first call,
 * from the worded names and then from the variables of a default state, and kept for the rest of
 * the run.
 */
#include "description/description_parts.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "state/shared_state.h"

namespace qz {
namespace {

using Json = nlohmann::json;

// prepareClientFiles refuses any top-level key that has no row here, so removing a row makes
// descriptions that use it fail, while adding one only lets the key through: code must still read
// it.
constexpr DescriptionPart kParts[] = {
    {"$schema", "Where an editor finds the schema of descriptions; QZMAIN ignores it."},
    {"client", "The client's base name: a plain file name, without a folder; by default the "
               "description's own file name without its ending."},
    {"state", "The values the main module fills in the shared state: names, numbers, answers, "
              "printer codes and the return's line values."},
    {"clientRecord", "Record 1 of the return data, the client's identity and address, by field."},
    {"dependents", "Record 2 of the return data, the dependents, by field; zeros when absent."},
    {"forms", "The forms, in the order of their directory entries: each {\"form\": name or code, "
              "\"fields\": {...}}; instances of one form are numbered 1, 2, ... unless "
              "\"instanceNumber\" says otherwise."},
    {"notepad", "The client's notepad: a list of lines, or {\"hex\": bytes} for a file that is "
                "not whole lines."},
    {"directory", "A dump's form directory: every record with its nine fields (\"forms\" is then "
                  "not used)."},
    {"records", "A dump's return data: every record by number, by the layout of the form whose "
                "entry points at it, or as \"hex\"."},
    {"directoryTrailing", "A dump's bytes past the directory's last whole record, as hex."},
    {"recordsTrailing", "A dump's bytes past the return data's last whole record, as hex."},
};

// Wording for one state variable; `name` is matched by exact text against the state file's key.
struct StateWords {
  std::string_view name;
  std::string_view holds;
};

// A row does not make its variable an input: stateInputs skips it unless its role is
// mainModuleInput. Row order is the order of the resulting list.
constexpr StateWords kStateWords[] = {
    {"returnNames", "The names at the head of the return, as the forms print them."},
    {"taxpayerName", "The taxpayer's name."},
    {"taxpayerSsn", "The taxpayer's social security number, NNN-NN-NNNN."},
    {"spouseName", "The spouse's name."},
    {"spouseSsn", "The spouse's social security number, NNN-NN-NNNN."},
    {"printerCodes", "The printer's control texts, in order: finish, start, emphasis on, "
                     "emphasis off, spare code on, spare code off, wide line on, wide line off."},
    {"messageBoxRow", "The screen row of the error box's top (outside 1 to 25: the bottom)."},
    {"returnLineValues", "Amounts of the return's lines that the forms print, by entry key "
                         "({\"12\": 1.5}) or by line name."},
    {"filingStatus", "The return's filing status, by name or code."},
    {"claimedAsDependent", "\"Y\" when someone can claim the taxpayer as a dependent."},
    {"taxpayerOccupation", "The taxpayer's occupation."},
    {"spouseOccupation", "The spouse's occupation."},
};

// A name's position is its index in the "printerCodes" list, which must hold exactly eight texts.
constexpr std::string_view kPrinterCodeNames[] = {
    "finish", "start", "emphasis on", "emphasis off",
    "spare code on", "spare code off", "wide line on", "wide line off",
};

// Starts from defaults that the steps below replace where they apply: a name of no known kind
// counts as line values, the bound stays 0 for anything but a number, and `holds` stays empty
// without a row in kStateWords. A single-precision number gets a bound of about 3.4e38.
StateInput described(const std::string& name) {
  StateInput input{name, variableKind(name).value_or(VariableKind::lineValues), 0, {}, {}};
  for (const StateWords& words : kStateWords)
    if (words.name == name) input.holds = words.holds;
  // The one coded state value: a name stands for its code (describedState).
  if (name == "filingStatus") input.values = filingStatusNames();
  // A number the reader keeps in single precision is bounded by it.
  if (input.kind == VariableKind::number)
    input.numberBound = holdsDoublePrecision(name) ? std::numeric_limits<double>::max()
                                                   : std::numeric_limits<float>::max();
  return input;
}

}  // namespace

std::span<const DescriptionPart> descriptionParts() { return kParts; }

std::span<const std::string_view> printerCodeNames() { return kPrinterCodeNames; }

const std::vector<StateInput>& stateInputs() {
  static const std::vector<StateInput> inputs = [] {
    // Those with words first, in the order a return names them, then any
    // other (by name), so that a new variable still shows.
    std::vector<StateInput> list;
    for (const StateWords& words : kStateWords)
      if (variableRole(words.name) == VariableRole::mainModuleInput)
        list.push_back(described(std::string(words.name)));
    // Serializing a default state is how the names of its variables are learned, so no second list
    // has to be kept in step. The JSON object iterates in key order, which sorts the additions by
    // name.
    const Json all = Json::parse(serializeSharedState(SharedState{}));
    for (auto it = all.begin(); it != all.end(); ++it) {
      bool listed = false;
      // Skips variables the first loop already added; without this, each worded input would appear
      // twice.
      for (const StateInput& input : list) listed = listed || input.name == it.key();
      if (!listed && variableRole(it.key()) == VariableRole::mainModuleInput)
        list.push_back(described(it.key()));
    }
    return list;
  }();
  return inputs;
}

}  // namespace qz
