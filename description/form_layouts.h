// The data-record layouts of the forms QZMAIN can write and dump by named
// fields, each the very table its module reads with: those the registry of
// modules names, in its order.
//
// A description names a form by its name as printed ("3903", "Form 3903",
// "W-2", "1040-ES") or by its directory code, with or without the code's
// trailing blanks ("ME " or "ME"), in any letter case.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "frame/record_layout.h"

namespace qz {

std::span<const RecordLayout* const> formLayouts();

// The layout for a directory form code exactly as stored ("ET "), or null.
const RecordLayout* formLayout(std::string_view formCode);

// The layout a description's "form" names (see above), or null.
const RecordLayout* formLayoutNamed(std::string_view name);

// The form's short name: "3903", "W-2".
std::string formName(const RecordLayout& layout);

// Every form as a description may name it, for messages:
// "W-2 (code W2), 2210 (code ET), ...".
std::string formNamesList();

}  // namespace qz
