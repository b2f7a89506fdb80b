// QZP8814, Form 8814: who it is and how its run departs from the common one
// (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: none; the common run.
#pragma once

#include "frame/form_page.h"
#include "modules/form8814/form_text.h"
#include "modules/form8814/layout.h"

namespace qz {

inline constexpr FormInfo kForm8814{
    .module = {.identity = {.name = "QZP8814",
                            .title = "Form 8814, parents' election for a child's interest and dividends"}},
    .formCode = kForm8814Layout.formCode,
    .lineWidth = 140,
    .formText = form8814Text,
    .columnRule = {.row = 19},
};

}  // namespace qz
