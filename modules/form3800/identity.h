// QZP3800: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm3800Identity{
    .name = "QZP3800",
    .title = "Form 3800, general business credit",
};

}  // namespace qz
