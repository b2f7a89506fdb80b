// The clients of a folder of client files, as an office keeps them: one
// client per base name of its binary files (<base>.FOR, <base>.CLI,
// <base>.Not). The modules open those files in any letter case, so names
// that differ only in letter case are one client ("smith.cli" and
// "SMITH.FOR" are SMITH's files).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qz {

// The base name a file name stands for when it is a client's file
// (<base>.FOR, .CLI, .Not in any letter case, or the values kept beside
// them, <base>.state.json); nullopt for any other name, and for one whose
// base would be empty.
std::optional<std::string> clientBaseOfFileName(const std::string& fileName);

// The base names (file names, without the folder) of the clients in
// `folder`, each once, in byte order: every entry that is not a folder and
// whose name ends in .FOR, .CLI or .Not (any letter case) names one. A
// client whose files spell its base in several letter cases is named as its
// .CLI spells it, else its .FOR, else its .Not (the first in byte order
// among several); the modules find the others under that name. Files that
// cannot be read are still listed: it is their run that says what is wrong.
// Throws DescriptionError when the folder cannot be read.
std::vector<std::string> clientBasesIn(const std::string& folder);

// Whether `baseName` (a path without ending) has client files: <base>.FOR,
// .CLI or .Not in any letter case.
bool hasClientFiles(const std::string& baseName);

}  // namespace qz
