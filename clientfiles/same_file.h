// Refusing an output that would land on one of a client's files, by the
// rule of platform/same_file.h.
#pragma once

#include <string>
#include <vector>

namespace qz {

// Throws Refusal, before anything is written, when `output` (what
// it is: "the device file") is the same file as one of `inputs`.
void refuseOutputOnInput(const std::string& output, const std::string& what,
                         const std::vector<std::string>& inputs);

// The files a client's base name stands for: <base>.FOR, .CLI, .Not and
// the state values kept beside them.
std::vector<std::string> clientFilesOf(const std::string& baseName);

}  // namespace qz
