// QZP1040Z: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kForm1040EZIdentity{
    .name = "QZP1040Z",
    .title = "Form 1040EZ, the return for single filers with no dependents",
};

}  // namespace qz
