// QZP4137: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm4137Identity{
    .name = "QZP4137",
    .title = "Form 4137, social security tax on unreported tip income, with Schedule U",
};

}  // namespace qz
