// The data-record layouts of the forms QZMAIN can write and dump by named
// fields, each the very table its module reads with: those the registry of
// modules names, in its order.
#pragma once

#include <span>
#include <string_view>

#include "frame/record_layout.h"

namespace qz {

std::span<const RecordLayout* const> formLayouts();

// The layout for a directory form code ("ET "), or null.
const RecordLayout* formLayout(std::string_view formCode);

}  // namespace qz
