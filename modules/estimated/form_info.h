// QZPEST, the 1990 estimated-tax papers: who it is and how its run departs
// from the common one (frame/form_page.h). Read first by its main.cpp, and
// by the registry.
//
// Departures: the client's address read from the client record before the
// directory is opened, also for a return without the form; amounts as
// stored (none read as 0 for being below a cent); instanceCount and
// entryIndex 1, then the last entry's instanceNumber.
#pragma once

#include "frame/form_page.h"
#include "modules/estimated/form_text.h"
#include "modules/estimated/layout.h"

namespace qz {

inline constexpr FormInfo kEstimatedTax{
    .module = {.identity = {.name = "QZPEST",
                            .title = "1990 estimated tax: the blank worksheet and amended schedule, "
                                     "and four payment vouchers"}},
    .formCode = kEstimatedTaxLayout.formCode,
    .lineWidth = 140,
    .formText = estimatedTaxText,
    .columnRule = {.row = 72},
    // The payments are printed as stored.
    .zeroBelowCent = false,
    // The address is read whether or not the return holds the form.
    .runsWithoutEntries = true,
    .instanceCounting = InstanceCounting::lastInstanceNumber,
};

}  // namespace qz
