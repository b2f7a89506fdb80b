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
  // Reads `folder`, once a write of its client files that was killed is
  // finished or undone (clientfiles/client_lock.h). Throws
  // Refusal when it cannot.
  explicit ClientFolder(const std::string& folder);

  // The clients, each once, in byte order of their base names: every entry
  // that is not a folder and whose name ends in .FOR, .CLI or .Not (any
  // letter case) names one. A client whose files spell its base in several
  // letter cases is named as its .CLI spells it, else its .FOR, else its
  // .Not (the first in byte order among several). Files that cannot be
  // read are listed all the same: it is their run that says what is wrong.
  std::vector<ClientFileNames> clients() const;

  // The client clients() lists whose base is `base` in any letter case;
  // nullopt when there is none.
  std::optional<ClientFileNames> clientNamed(const std::string& base) const;

  // The files of the client `base` (a file name, spelt as given), as the
  // modules find them for that spelling: among every entry, a folder too
  // (which the modules then refuse to read).
  ClientFileNames filesOf(const std::string& base) const;

  // The other entries whose names end in .json (any letter case, with a
  // name before it): the descriptions the folder may hold, in byte order.
  const std::vector<std::string>& jsonFiles() const { return jsonFiles_; }

 private:
  struct Entries {
    // Of each ending (.CLI, .FOR, .Not, .state.json), in byte order.
    std::array<std::vector<std::string>, 4> names;
    std::array<std::vector<bool>, 4> isFolder;  // beside names
  };
  std::map<std::string, Entries> entries_;  // by folded base name
  std::vector<std::string> jsonFiles_;
};

}  // namespace qz
