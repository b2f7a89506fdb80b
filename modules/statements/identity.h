// QZPW2: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kStatementListingIdentity{
    .name = "QZPW2",
    .title = "wage and pension statement listing, or the Form 1040 line 22 attachment",
};

}  // namespace qz
