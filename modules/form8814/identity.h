// QZP8814: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm8814Identity{
    .name = "QZP8814",
    .title = "Form 8814, parents' election for a child's interest and dividends",
};

}  // namespace qz
