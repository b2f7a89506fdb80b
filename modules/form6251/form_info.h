// QZP6251, Form 6251: who it is and how its run departs from the common one
// (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: no client file and no directory; amounts printed from the
// double with every digit, never narrowed to single precision.
#pragma once

#include "frame/form_page.h"
#include "modules/form6251/form_text.h"

namespace qz {

inline constexpr FormInfo kForm6251{
    .module = {.identity = {.name = "QZP6251", .title = "Form 6251, alternative minimum tax"}},
    .formCode = "",
    .lineWidth = 135,
    .formText = form6251Text,
    .columnRule = {.row = 6},  // the rule before the identifying number
    .narrowAmounts = false,
};

}  // namespace qz
