#include "qzmain/run/module_list.h"

#include <cctype>

namespace qz {

const std::vector<std::string>& knownModules() {
  static const std::vector<std::string> modules = {
      "QZPW2",  "QZP2210", "QZP4255",  "QZP4137", "QZP3903", "QZP8814",
      "QZP8615", "QZPEST", "QZP1040Z", "QZP6251", "QZP3800", "QZPNOTE"};
  return modules;
}

std::optional<std::string> knownModule(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& module : knownModules())
    if (module == upper) return module;
  return std::nullopt;
}

}  // namespace qz
