// QZP4255, Form 4255: who it is and how its run departs from the common one
// (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: instanceCount the last entry's instanceNumber, taken as the
// number of properties (0 without the form, which still runs its steps); a
// directory naming more entries than its table holds is damaged (error 9)
// before anything is read. Its beforeFind step sets formNumber 37.
#pragma once

#include "frame/form_page.h"
#include "modules/form4255/form_text.h"
#include "modules/form4255/layout.h"

namespace qz {

// The directory entries its table holds (entry 0 unused).
inline constexpr int kForm4255LastEntry = 51;

inline constexpr FormInfo kForm4255{
    .module = {.identity = {.name = "QZP4255", .title = "Form 4255, recapture of investment credit"}},
    .formCode = kForm4255Layout.formCode,
    .lineWidth = 135,
    .formText = form4255Text,
    .columnRule = {.row = 7},
    // A return without the form still leaves instanceCount 0.
    .runsWithoutEntries = true,
    .maxEntries = kForm4255LastEntry,
    .instanceCounting = InstanceCounting::instanceCountOnly,
};

}  // namespace qz
