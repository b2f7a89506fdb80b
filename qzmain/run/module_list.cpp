#include "qzmain/run/module_list.h"

#include <cctype>

#include "modules/registry.h"

namespace qz::run {

const std::vector<std::string>& knownModules() {
  static const std::vector<std::string> modules = [] {
    std::vector<std::string> names;
    for (const RegisteredModule& row : registeredModules()) names.emplace_back(row.identity.name);
    return names;
  }();
  return modules;
}

std::optional<std::string> knownModule(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& module : knownModules())
    if (module == upper) return module;
  return std::nullopt;
}

}  // namespace qz::run
