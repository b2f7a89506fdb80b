// The client's notepad <base>.Not in a description: "notepad" is its lines
// (each ended by CR LF in the file), or {"hex": ...} for a file that is not
// a run of such lines.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace qz {

// The file's bytes. Throws Refusal.
std::string notepadFile(const nlohmann::json& notepad);

// The description that gives `file` back exactly.
nlohmann::json describeNotepad(const std::string& file);

}  // namespace qz
