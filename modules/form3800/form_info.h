// QZP3800, Form 3800: who it is and how its run departs from the common one
// (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: amounts as stored (none read as 0 for being below a cent);
// nothing printed in silent mode; instanceCount left for the main module: 1
// from the start, the last entry's instance number once found.
#pragma once

#include "frame/form_page.h"
#include "modules/form3800/form_text.h"
#include "modules/form3800/layout.h"

namespace qz {

inline constexpr FormInfo kForm3800{
    .module = {.identity = {.name = "QZP3800", .title = "Form 3800, general business credit"}},
    .formCode = kForm3800Layout.formCode,
    .lineWidth = 140,
    .formText = form3800Text,
    .columnRule = {.row = 6},
    .silentModeSkipsPrinting = true,
    .zeroBelowCent = false,
    .instanceCounting = InstanceCounting::lastInstanceNumber,
};

}  // namespace qz
