// The registry of modules against what it stands for: the programs the build
// makes and a chain may start, the folders, samples and reviewed pages it names, the README's
// table of programs, and bin/modules.json, its form for bench/run.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "modules/registry.h"
#include "platform/module_start.h"
#include "description/form_layouts.h"
#include "qzmain/run/module_list.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> registeredNames() {
  std::vector<std::string> names;
  for (const RegisteredModule& row : registeredModules()) names.emplace_back(row.identity.name);
  return names;
}

// The build lists the module programs it makes (moduleProgramNames); they
// must be the registered modules, no more and no fewer, and with QZMAIN the
// only programs a chain may start.
TEST(RegistryTest, TheBuiltModuleProgramsAreTheRegisteredModules) {
  const std::vector<std::string> names = registeredNames();
  const std::set<std::string> registered(names.begin(), names.end());
  EXPECT_EQ(registered.size(), names.size()) << "a program is registered twice";
  std::set<std::string> built;
  for (std::string_view name : moduleProgramNames()) built.emplace(name);
  for (const std::string& name : built)
    EXPECT_TRUE(registered.count(name)) << name << " is built but not in modules/registry.cpp";
  for (const std::string& name : registered)
    EXPECT_TRUE(built.count(name)) << name << " is registered but no module folder builds it";
  EXPECT_EQ(built.size(), moduleProgramNames().size()) << "a program is built twice";
}

TEST(RegistryTest, AChainStartsTheModulesAndQzmainOnly) {
  for (const std::string& name : registeredNames()) EXPECT_TRUE(isStartableProgram(name)) << name;
  EXPECT_TRUE(isStartableProgram("QZMAIN"));
  for (const char* name : {"QZVIEW", "QZSERVE", "qzmain", "qzp2210", "QZP2210 ", "", "NOSUCHMODULE"})
    EXPECT_FALSE(isStartableProgram(name)) << '"' << name << '"';
}

TEST(RegistryTest, EveryRowNamesWhatExists) {
  std::set<std::string_view> formCodes;
  for (const RegisteredModule& row : registeredModules()) {
    SCOPED_TRACE(std::string(row.identity.name));
    const std::string root = QZ_SOURCE_DIR;
    EXPECT_TRUE(fs::exists(root + "/modules/" + std::string(row.folder) + "/CMakeLists.txt"));
    EXPECT_TRUE(fs::exists(root + "/samples/" + std::string(row.sample)));
    EXPECT_TRUE(fs::exists(root + "/tests/expected/" + std::string(row.reviewedPage)));
    EXPECT_FALSE(row.identity.title.empty());
    if (row.layout) {
      EXPECT_EQ(row.formCode().size(), 3u);
      EXPECT_TRUE(formCodes.insert(row.formCode()).second) << "form code \"" << row.formCode() << "\" twice";
      // QZMAIN writes and dumps the record by the very table registered.
      EXPECT_EQ(formLayout(row.formCode()), row.layout);
    }
  }
  EXPECT_EQ(run::knownModules(), registeredNames());
}

TEST(RegistryTest, KnownModulesAreFoundInAnyLetterCase) {
  EXPECT_EQ(run::knownModule("qzp2210"), "QZP2210");
  EXPECT_EQ(run::knownModule("QzPnOtE"), "QZPNOTE");
  EXPECT_EQ(run::knownModule("QZP2211"), std::nullopt);
  EXPECT_EQ(run::knownModule("QZMAIN"), std::nullopt);
  EXPECT_EQ(formLayout("XYZ"), nullptr);
  EXPECT_EQ(formLayout(""), nullptr);
}

TEST(RegistryTest, ReadmeListsTheModulesInPrintOrderWithTheirTitles) {
  // The rows of the README's table of programs: | `NAME` | title |.
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/README.md");
  static const std::regex programRow(R"(^\| `([A-Z0-9]+)` \| (.*) \|$)");
  std::vector<std::pair<std::string, std::string>> listed;
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_match(line, match, programRow)) listed.emplace_back(match[1], match[2]);
  }
  std::vector<std::pair<std::string, std::string>> registered;
  for (const RegisteredModule& row : registeredModules())
    registered.emplace_back(std::string(row.identity.name), std::string(row.identity.title));
  // The modules first, then the programs that are not modules.
  ASSERT_GE(listed.size(), registered.size());
  listed.resize(registered.size());
  EXPECT_EQ(listed, registered);
}

TEST(RegistryTest, ModulesJsonIsTheRegistry) {
  std::ifstream in(std::string(QZ_BIN_DIR) + "/modules.json");
  ASSERT_TRUE(in) << "bin/modules.json was not written";
  nlohmann::json list = nlohmann::json::parse(in);
  const auto rows = registeredModules();
  ASSERT_EQ(list.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(list[i]["name"], rows[i].identity.name);
    EXPECT_EQ(list[i]["sample"], rows[i].sample);
    EXPECT_EQ(list[i]["formCode"], rows[i].formCode());
  }
}

}  // namespace
}  // namespace qz
