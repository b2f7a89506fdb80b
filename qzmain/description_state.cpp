// applyDescriptionState: a description's "state" values into the state.
#include "qzmain/client_description.h"

namespace qz {

void applyDescriptionState(const nlohmann::json& description, SharedState& state) {
  if (!description.contains("state")) return;
  const nlohmann::json& values = description["state"];
  if (!values.is_object()) throw DescriptionError("\"state\" must be an object");
  // The state file's own reader checks every value and its type.
  SharedState given;
  try {
    given = parseSharedState(values.dump(), "the description's \"state\"");
  } catch (const StateFileError& problem) {
    throw DescriptionError(problem.what());
  }
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (variableRole(it.key()) != VariableRole::mainModuleInput)
      throw DescriptionError("\"state\" has no value \"" + it.key() +
                             "\" that the main module fills");
    copyVariable(it.key(), given, state);
  }
}

}  // namespace qz
