// What a description gives that the files hold as given but the paper would
// show otherwise, or that looks mistyped: an amount or a state line value
// with more digits than a form that prints it shows (most forms print
// amounts narrowed to single precision), a whole number with more digits
// than an amount keeps, a line value wider than the amount column (what
// prints in its place is said), a coded value that is none of its field's
// codes, an SSN or ZIP code not in its usual shape. Warnings, not refusals:
// the data is the main module's to give.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/record_layout.h"
#include "description/return_line_names.h"

namespace qz {

using DescriptionWarnings = std::vector<std::string>;

// The warnings for one field's value, as the description gave it (before
// its name became a code), `where` naming the field.
void warnOfField(const RecordLayout& layout, const FieldSpec& field, const nlohmann::json& value,
                 const std::string& where, DescriptionWarnings& warnings);

// The warnings for the description's "state" values, already checked, its
// returnLineValues by entry number (describedState): a line value warned of
// for the modules of `lines` that print it narrowed or too wide.
void warnOfState(const nlohmann::json& state, DescriptionWarnings& warnings,
                 const ReturnLineNames& lines = registeredReturnLines());

}  // namespace qz
