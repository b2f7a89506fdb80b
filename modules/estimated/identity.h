// QZPEST: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kEstimatedTaxIdentity{
    .name = "QZPEST",
    .title = "1990 estimated tax: the blank worksheet and amended schedule, and four payment vouchers",
};

}  // namespace qz
