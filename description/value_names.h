// Names a description may use for the codes some fields hold: the owner of
// a wage statement is "taxpayer" or "spouse" rather than "T" or "S". A dump
// shows a code by its name only when the field holds exactly the code as
// QZMAIN writes it; any other value stays as stored.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame/record_layout.h"

namespace qz {

struct ValueName {
  std::string_view code;
  std::string_view name;
};

// The named codes of a field, in the order messages list them; empty for a
// field without names.
std::span<const ValueName> valueNames(const FieldSpec& field);

// The code a name stands for in this field, or none. The code itself is no
// name: a description may give either.
std::optional<std::string_view> codeOfName(const FieldSpec& field, std::string_view name);

// The name of a code (the field's text without its trailing blanks), or
// none.
std::optional<std::string_view> nameOfCode(const FieldSpec& field, std::string_view code);

// Whether the field holds a code with names.
bool hasValueNames(const FieldSpec& field);

// The accepted values of a field with names, for messages:
// "\"taxpayer\" or \"T\", \"spouse\" or \"S\"".
std::string acceptedValues(const FieldSpec& field);

// The return's filing status (the state's "filingStatus", the codes of
// Form 8615's boxes): the code of a name ("married filing jointly" gives
// "2"), or none.
std::optional<std::string_view> filingStatusCode(std::string_view name);
// Whether a code is one of the filing statuses, "1" to "5".
bool isFilingStatusCode(std::string_view code);
// "\"single\" or \"1\", \"married filing jointly\" or \"2\", ..."
std::string filingStatusValues();
std::span<const ValueName> filingStatusNames();

}  // namespace qz
