// The clients of a folder of client files, as an office keeps them: one
// client per base name of its binary files (<base>.FOR, <base>.CLI,
// <base>.Not). The modules open those files in any letter case, so names
// that differ only in letter case are one client ("smith.cli" and
// "SMITH.FOR" are SMITH's files).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qz {

// A client's files by the names the modules open for its base name (the
// exact name, else the first in byte order that differs only in letter
// case); "" for a file the client lacks. Names are within the folder.
struct ClientFileNames {
  std::string base;
  std::string directory;   // <base>.FOR
  std::string returnData;  // <base>.CLI
  std::string notepad;     // <base>.Not
  std::string keptState;   // <base>.state.json, the names kept beside them

  // Whether there is any binary client file (.FOR, .CLI or .Not).
  bool any() const { return !directory.empty() || !returnData.empty() || !notepad.empty(); }
};

// The base name a file name stands for when it is a client's file
// (<base>.FOR, .CLI, .Not in any letter case, or the values kept beside
// them, <base>.state.json); nullopt for any other name, and for one whose
// base would be empty.
std::optional<std::string> clientBaseOfFileName(const std::string& fileName);

// One reading of a folder's entries: its clients, and any client's files,
// found without reading the folder again.
class ClientFolder {
 public:
  // Reads `folder`. Throws DescriptionError when it cannot.
  explicit ClientFolder(const std::string& folder);

  // The clients, each once, in byte order of their base names: every entry
  // that is not a folder and whose name ends in .FOR, .CLI or .Not (any
  // letter case) names one. A client whose files spell its base in several
  // letter cases is named as its .CLI spells it, else its .FOR, else its
  // .Not (the first in byte order among several). Files that cannot be
  // read are listed all the same: it is their run that says what is wrong.
  std::vector<ClientFileNames> clients() const;

  // The files of the client `base` (a file name, spelt as given), as the
  // modules find them for that spelling.
  ClientFileNames filesOf(const std::string& base) const;

 private:
  // By folded base name: the entries of each ending (.CLI, .FOR, .Not,
  // .state.json), in byte order.
  std::map<std::string, std::array<std::vector<std::string>, 4>> entries_;
};

}  // namespace qz
