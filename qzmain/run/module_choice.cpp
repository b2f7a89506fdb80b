#include "qzmain/run/module_choice.h"

#include "modules/registry.h"

namespace qz::run {
namespace {

bool fromLineValuesOnly(const RegisteredModule& module) {
  return module.form->formCode.empty() && !module.form->returnLines.empty();
}

}  // namespace

std::vector<std::string> modulesForClient(const SharedState& state) {
  // The modules that read the client's files run for every client (each
  // says when it has nothing to print); the others by the archive's rule.
  ClientHoldings holdings;
  for (const auto& [key, value] : state.returnLineValues) holdings.returnLineKeys.insert(key);
  std::vector<std::string> modules;
  for (const RegisteredModule& module : registeredModules())
    if (!fromLineValuesOnly(module) || printsFor(module, holdings)) modules.emplace_back(module.identity.name);
  return modules;
}

}  // namespace qz::run
