// QZP8615: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm8615Identity{
    .name = "QZP8615",
    .title = "Form 8615, tax for children under 14 with investment income",
};

}  // namespace qz
