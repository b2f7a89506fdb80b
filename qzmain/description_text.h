// Texts of a client description: JSON strings stand for code page 437 bytes.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "frame/record_layout.h"

namespace qz {

// The string's bytes in code page 437. Throws DescriptionError, naming
// `where`, when the value is no string or holds a character outside the page.
std::string descriptionText(const nlohmann::json& value, const std::string& where);

// The bytes a hexadecimal string stands for (see fromHex).
RecordBytes descriptionHex(const nlohmann::json& value, const std::string& where);

}  // namespace qz
