// Texts of a client description: JSON strings stand for code page 437 bytes.
#pragma once

#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "frame/record_layout.h"

namespace qz {

// The string's bytes in code page 437. Throws Refusal, naming
// `where`, when the value is no string (saying what it is instead) or holds
// a character outside the page (naming the character and its place).
std::string descriptionText(const nlohmann::json& value, const std::string& where);

// The bytes a hexadecimal string stands for (see fromHex).
RecordBytes descriptionHex(const nlohmann::json& value, const std::string& where);

// What kind of value a JSON value is, in plain words: "a number", "a text",
// "true or false", "a list", "an object", "null".
std::string kindOfValue(const nlohmann::json& value);

// "the character "€" (U+20AC), character 5 of the text" for the first
// character of a UTF-8 text that code page 437 lacks; "" when it has them all.
std::string characterOutsideCp437(const std::string& text);

}  // namespace qz

namespace qz {

// Refuses a key of `object` that is not among `known`: "WHERE has no KEY
// "x"; did you mean y" (`what` names the kind of key: "part", "key").
void refuseUnknownKeys(const nlohmann::json& object, std::span<const std::string> known,
                       const std::string& where, const std::string& what);

}  // namespace qz
