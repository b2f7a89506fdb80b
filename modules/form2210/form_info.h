// QZP2210, Form 2210: who it is and how its run departs from the common one
// (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: nothing printed in silent mode.
#pragma once

#include "frame/form_page.h"
#include "modules/form2210/form_text.h"
#include "modules/form2210/layout.h"

namespace qz {

inline constexpr FormInfo kForm2210{
    .module = {.identity = {.name = "QZP2210", .title = "Form 2210, underpayment of estimated tax"}},
    .formCode = kForm2210Layout.formCode,
    .lineWidth = 140,
    .formText = form2210Text,
    .columnRule = {.row = 1, .column = 22, .length = 1},
    .silentModeSkipsPrinting = true,
};

}  // namespace qz
