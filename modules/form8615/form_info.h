// QZP8615, Form 8615: who it is and how its run departs from the common one
// (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: none; the common run.
#pragma once

#include "frame/form_page.h"
#include "modules/form8615/form_text.h"
#include "modules/form8615/layout.h"

namespace qz {

inline constexpr FormInfo kForm8615{
    .module = {.identity = {.name = "QZP8615",
                            .title = "Form 8615, tax for children under 14 with investment income"}},
    .formCode = kForm8615Layout.formCode,
    .lineWidth = 140,
    .formText = form8615Text,
    .columnRule = {.row = 7},
};

}  // namespace qz
