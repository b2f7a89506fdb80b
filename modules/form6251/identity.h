// QZP6251: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm6251Identity{
    .name = "QZP6251",
    .title = "Form 6251, alternative minimum tax",
};

}  // namespace qz
