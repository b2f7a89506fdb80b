// QZPNOTE, the client's notepad: who it is and how its run departs from the
// common one (frame/form_page.h). Read first by its main.cpp, and by the
// registry.
//
// Departures: no form text, no directory, no run mode, no amounts, the
// device's default width; the notepad opened under line label 100, and a
// client without a notepad ends the module at once, nothing printed and
// nothing reported (the listing's printForm).
#pragma once

#include "errors/run_time_error.h"
#include "frame/form_page.h"

namespace qz {

inline constexpr int kOpenNotepadLabel = 100;

inline constexpr FormInfo kNotepad{
    .module = {.identity = {.name = "QZPNOTE", .title = "the client's notepad, in pages of 63 lines"}},
    .formCode = "",
    .lineWidth = 0,  // the device's default
    .formText = nullptr,
    .honoursPlainCharacterMode = false,
    .setsAmountPattern = false,
};

}  // namespace qz
