// A layout's fields in words for a person: the schema's hints and the
// reference page say the same.
#pragma once

#include <string>

#include "frame/record_layout.h"

namespace qz {

// "Form 3903", "Form W-2" for a form's layout; the layout's own name
// ("ClientRecord") for another.
std::string layoutLabel(const RecordLayout& layout);

// Whether the form of this layout prints its amounts narrowed to single
// precision (false for a layout no module prints).
bool printsNarrowed(const RecordLayout& layout);

// Short, for a table: "text 35", "flag", "digits 3", "amount", "amount
// (single)".
std::string kindName(const FieldSpec& field);

// What the field takes as a description gives it, as a sentence.
std::string kindInWords(const FieldSpec& field);

// The line name a description may give a member besides its own name:
// empty when its table names no lines, the member is not printed, or the
// line name is its own name.
std::string formLineNameOf(const FieldSpec& field, int index);

}  // namespace qz
