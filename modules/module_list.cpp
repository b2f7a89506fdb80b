// Writes the registry of modules as JSON on standard output, for the tools
// outside C++ (bench/run): a list, in print order, of
// {"name", "title", "folder", "formCode", "sample", "reviewedPage"}.
// The build runs it into bin/modules.json.

#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "modules/registry.h"

int main() {
  nlohmann::json list = nlohmann::json::array();
  for (const qz::RegisteredModule& row : qz::registeredModules())
    list.push_back({{"name", std::string(row.identity.name)},
                    {"title", std::string(row.identity.title)},
                    {"folder", std::string(row.folder)},
                    {"formCode", std::string(row.formCode())},
                    {"sample", std::string(row.sample)},
                    {"reviewedPage", std::string(row.reviewedPage)}});
  std::cout << list.dump(2) << '\n';
  return std::cout ? 0 : 1;
}
