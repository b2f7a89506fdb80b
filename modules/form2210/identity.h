// QZP2210: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm2210Identity{
    .name = "QZP2210",
    .title = "Form 2210, underpayment of estimated tax",
};

}  // namespace qz
