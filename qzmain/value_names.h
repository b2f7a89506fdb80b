// Names a description may use for the codes some fields hold: the owner of
// a wage statement is "taxpayer" or "spouse" rather than "T" or "S". A dump
// shows a code by its name only when the field holds exactly the code as
// QZMAIN writes it; any other value stays as stored.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "frame/record_layout.h"

namespace qz {

// The code a name stands for in this field, or none. The code itself is no
// name: a description may give either.
std::optional<std::string_view> codeOfName(const RecordLayout& layout, const FieldSpec& field,
                                           std::string_view name);

// The name of a code (the field's text without its trailing blanks), or
// none.
std::optional<std::string_view> nameOfCode(const RecordLayout& layout, const FieldSpec& field,
                                           std::string_view code);

// Whether the field holds a code with names.
bool hasValueNames(const RecordLayout& layout, const FieldSpec& field);

// The accepted values of a field with names, for messages:
// "\"taxpayer\" or \"T\", \"spouse\" or \"S\"".
std::string acceptedValues(const RecordLayout& layout, const FieldSpec& field);

}  // namespace qz
