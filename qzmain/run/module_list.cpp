/*
 * Copies the module names out of the registry once, in its order, and looks names up by searching
 * that list.
 */
#include "qzmain/run/module_list.h"


#include "modules/registry.h"
#include "platform/text_case.h"

namespace qz {

const std::vector<std::string>& knownModules() {
  static const std::vector<std::string> modules = [] {
    std::vector<std::string> names;
    for (const RegisteredModule& row : registeredModules()) names.emplace_back(row.identity.name);
    return names;
  }();
  return modules;
}

std::optional<std::string> knownModule(std::string_view name) {
  // Only the asked name is converted, so a registered name must be upper case to match.
  const std::string upper = upperCase(name);
  for (const std::string& module : knownModules())
    if (module == upper) return module;
  return std::nullopt;
}

}  // namespace qz
