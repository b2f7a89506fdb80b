// QZP4255: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm4255Identity{
    .name = "QZP4255",
    .title = "Form 4255, recapture of investment credit",
};

}  // namespace qz
