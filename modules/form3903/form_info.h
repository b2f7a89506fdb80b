// QZP3903, Form 3903: who it is and how its run departs from the common one
// (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: the entry found and its record read before the start-up, so
// that a return without the form never opens the output device; nothing
// printed in silent mode.
#pragma once

#include "frame/form_page.h"
#include "modules/form3903/form_text.h"
#include "modules/form3903/layout.h"

namespace qz {

inline constexpr FormInfo kForm3903{
    .module = {.identity = {.name = "QZP3903", .title = "Form 3903, moving expenses"}},
    .formCode = kForm3903Layout.formCode,
    .lineWidth = 135,
    .formText = form3903Text,
    .outputOpening = OutputOpening::afterRead,
    .silentModeSkipsPrinting = true,
};

}  // namespace qz
