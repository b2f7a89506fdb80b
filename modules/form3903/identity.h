// QZP3903: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm3903Identity{
    .name = "QZP3903",
    .title = "Form 3903, moving expenses",
};

}  // namespace qz
