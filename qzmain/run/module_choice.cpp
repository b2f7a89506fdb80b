#include "qzmain/run/module_choice.h"

#include <algorithm>

#include "modules/registry.h"

namespace qz::run {
namespace {

bool fromLineValuesOnly(const RegisteredModule& module) {
  return module.form->formCode.empty() && !module.form->returnLines.empty();
}

bool holdsLineOf(const RegisteredModule& module, const SharedState& state) {
  return std::any_of(module.form->returnLines.begin(), module.form->returnLines.end(),
                     [&](const ReturnLine& line) { return state.returnLineValues.contains(line.key); });
}

}  // namespace

std::vector<std::string> modulesForClient(const SharedState& state) {
  std::vector<std::string> modules;
  for (const RegisteredModule& module : registeredModules())
    if (!fromLineValuesOnly(module) || holdsLineOf(module, state))
      modules.emplace_back(module.identity.name);
  return modules;
}

}  // namespace qz::run
