// QZPNOTE: its program name and what it prints.
#pragma once

#include "frame/module_identity.h"

namespace qz {

inline constexpr ModuleIdentity kNotepadIdentity{
    .name = "QZPNOTE",
    .title = "the client's notepad, in pages of 63 lines",
};

}  // namespace qz
