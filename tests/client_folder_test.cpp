// A folder's clients as the modules would find their files: one client per
// base name in any letter case, spelt as its return data (else directory,
// else notepad) spells it, each file the exact name for that spelling, else
// the first in byte order; kept names alone, folders and names with no base
// are no clients.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "clientfiles/client_folder.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

namespace fs = std::filesystem;

// A client as "base: directory returnData notepad keptState", "-" for none.
std::string shown(const ClientFileNames& files) {
  std::string text = files.base + ":";
  for (const std::string& name : {files.directory, files.returnData, files.notepad, files.keptState})
    text += " " + (name.empty() ? std::string("-") : name);
  return text;
}

TEST(ClientFolderTest, EachClientOnceWithTheFilesTheModulesOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> files;    // "NAME/" for a folder
    std::vector<std::string> clients;  // as shown()
  };
  const Case cases[] = {
      {"one spelling", {"SMITH.FOR", "SMITH.CLI", "SMITH.Not", "SMITH.state.json"},
       {"SMITH: SMITH.FOR SMITH.CLI SMITH.Not SMITH.state.json"}},
      {"named as the return data spells it", {"SMITH.FOR", "smith.cli", "Smith.STATE.JSON"},
       {"smith: SMITH.FOR smith.cli - Smith.STATE.JSON"}},
      {"else the directory, the first of its spellings", {"Smith.For", "SMITH.FOR", "smith.not"},
       {"SMITH: SMITH.FOR - smith.not -"}},
      {"the exact name before the first in byte order", {"notes.cli", "NOTES.FOR", "notes.FOR"},
       {"notes: notes.FOR notes.cli - -"}},
      {"a notepad alone is a client", {"MEMO.NOT"}, {"MEMO: - - MEMO.NOT -"}},
      {"kept names alone, a folder, no base, another ending are none",
       {"KEPT.state.json", "DIR.CLI/", ".CLI", "LIST.TXT", "A.json"}, {}},
      {"in byte order of the base", {"b.CLI", "A.CLI", "C.FOR"}, {"A: - A.CLI - -", "C: C.FOR - - -", "b: - b.CLI - -"}},
      // The modules open a folder at a file's name, and refuse it: it is
      // their run that says so, not a file in another letter case.
      {"a folder is the file opened at its name", {"SMITH.CLI/", "smith.cli", "SMITH.FOR"},
       {"smith: SMITH.FOR SMITH.CLI - -"}},
      {"a folder names no client but is one's file", {"ALBA.CLI/", "alba.for"}, {"alba: alba.for ALBA.CLI - -"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    testing::ScratchClient folder;
    for (const std::string& file : test.files) {
      if (file.ends_with("/")) fs::create_directory(folder.path(file));
      else folder.writeFile(file, "x");
    }
    std::vector<std::string> clients;
    for (const ClientFileNames& files : ClientFolder(folder.folder()).clients()) clients.push_back(shown(files));
    EXPECT_EQ(clients, test.clients);
  }
}

// A base named in another spelling finds the same files as the modules do
// for it, and a name without files finds none.
TEST(ClientFolderTest, ABaseNamedInAnySpellingFindsItsFiles) {
  testing::ScratchClient folder;
  for (const char* file : {"SMITH.CLI", "smith.CLI", "smith.cli", "SMITH.FOR"}) folder.writeFile(file, "x");
  const ClientFolder listing(folder.folder());
  EXPECT_EQ(shown(listing.filesOf("smith")), "smith: SMITH.FOR smith.CLI - -");
  EXPECT_EQ(shown(listing.filesOf("Smith")), "Smith: SMITH.FOR SMITH.CLI - -");
  EXPECT_FALSE(listing.filesOf("JONES").any());
  ASSERT_TRUE(listing.clientNamed("sMITH"));
  EXPECT_EQ(shown(*listing.clientNamed("sMITH")), "SMITH: SMITH.FOR SMITH.CLI - -");
  EXPECT_FALSE(listing.clientNamed("JONES"));
  EXPECT_EQ(clientBaseOfFileName("smith.State.Json"), "smith");
  EXPECT_EQ(clientBaseOfFileName(".cli"), std::nullopt);
}

// The JSON files beside the client files, which may be descriptions: not
// the kept names, and not a name that is no more than the ending.
TEST(ClientFolderTest, TheJsonFilesBesideAreTheOnesThatMayBeDescriptions) {
  testing::ScratchClient folder;
  for (const char* file : {"b.json", "A.JSON", "A.state.json", ".json", "devices.json", "C.CLI"}) folder.writeFile(file, "x");
  EXPECT_EQ(ClientFolder(folder.folder()).jsonFiles(), (std::vector<std::string>{"A.JSON", "b.json", "devices.json"}));
}

}  // namespace
}  // namespace qz
