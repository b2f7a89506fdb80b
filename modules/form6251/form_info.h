// QZP6251, Form 6251: who it is and how its run departs from the common one
// (frame/form_page.h). Read first by its main.cpp, and by the registry.
//
// Departures: no client file and no directory; amounts printed from the
// double with every digit, never narrowed to single precision.
#pragma once

#include "frame/form_page.h"
#include "modules/form6251/form_text.h"

namespace qz {

// The return's line values the form prints, by key: one a line in the form's
// order from key 700 (keys 731 and 733 print nowhere, and are not listed).
inline constexpr ReturnLine kForm6251ReturnLines[] = {
    {700, "form6251.line1"},  {701, "form6251.line2"},  {702, "form6251.line3"},
    {703, "form6251.line4a"}, {704, "form6251.line4b"}, {705, "form6251.line4c"},
    {706, "form6251.line4d"}, {707, "form6251.line4e"}, {708, "form6251.line4f"},
    {709, "form6251.line4g"}, {710, "form6251.line4h"}, {711, "form6251.line4i"},
    {712, "form6251.line4j"}, {713, "form6251.line4k"}, {714, "form6251.line4l"},
    {715, "form6251.line4m"}, {716, "form6251.line4n"}, {717, "form6251.line4o"},
    {718, "form6251.line4p"}, {719, "form6251.line4q"}, {720, "form6251.line4r"},
    {721, "form6251.line4s"}, {722, "form6251.line4t"}, {723, "form6251.line4u"},
    {724, "form6251.line5a"}, {725, "form6251.line5b"}, {726, "form6251.line5c"},
    {727, "form6251.line5d"}, {728, "form6251.line5e"}, {729, "form6251.line5f"},
    {730, "form6251.line5g"}, {732, "form6251.line5h"}, {734, "form6251.line5i"},
    {735, "form6251.line6"},  {736, "form6251.line7"},  {737, "form6251.line8"},
    {738, "form6251.line9"},  {739, "form6251.line10"}, {740, "form6251.line11"},
    {741, "form6251.line12"}, {742, "form6251.line13"}, {743, "form6251.line14"},
    {744, "form6251.line15"}, {745, "form6251.line16"}, {746, "form6251.line17"},
    {747, "form6251.line18"}, {748, "form6251.line19"},
};

inline constexpr FormInfo kForm6251{
    .module = {.identity = {.name = "QZP6251", .title = "Form 6251, alternative minimum tax"}},
    .formCode = "",
    .lineWidth = 135,
    .formText = form6251Text,
    .columnRule = {.row = 6},  // the rule before the identifying number
    .narrowAmounts = false,
    .returnLines = kForm6251ReturnLines,
};

}  // namespace qz
