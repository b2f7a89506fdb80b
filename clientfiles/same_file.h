// Whether an output would land on an input: the same file by its identity
// when both exist, else the same name in the same folder in any letter
// case (the modules open client files in any case, so "quill.cli" beside
// QUILL.CLI would be taken for it).
#pragma once

#include <string>
#include <vector>

namespace qz {

bool isSameFile(const std::string& a, const std::string& b);

// Throws DescriptionError, before anything is written, when `output` (what
// it is: "the device file") is the same file as one of `inputs`.
void refuseOutputOnInput(const std::string& output, const std::string& what,
                         const std::vector<std::string>& inputs);

// The files a client's base name stands for: <base>.FOR, .CLI, .Not and
// the state values kept beside them.
std::vector<std::string> clientFilesOf(const std::string& baseName);

}  // namespace qz
