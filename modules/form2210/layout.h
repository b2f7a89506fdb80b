// Form 2210's data record: 63 MBF amounts, then 8 one-character flags.
// Amounts 1 to 12 are Part I's lines 1 to 12, amount 62 the penalty of
// line 26. Lines 14 to 25c have one amount per payment due date, the
// columns (a) to (d); line 13 has one amount, printed in all four columns.
// Amount 63 and the flags are read and never printed.
#pragma once

#include <string_view>

#include "frame/record_layout.h"

namespace qz {

// Column (a) of lines 15, 16, 17 and 19 always shows the empty mark and
// column (d) of lines 23b to 24c is shaded: those cells have no amount.
// Line 22 repeats line 20 in each column, so line 20's amounts stand for it.
inline constexpr std::string_view kForm2210AmountLines[] = {
    "line1", "line2", "line3", "line4", "line5", "line6", "line7", "line8", "line9", "line10",
    "line11", "line12",
    "line13",
    "columnA.line14", "columnA.line18", "columnA.line20", "columnA.line21",
    "columnA.line23b", "columnA.line23c", "columnA.line24b", "columnA.line24c",
    "columnA.line25b", "columnA.line25c",
    "columnB.line14", "columnB.line15", "columnB.line16", "columnB.line17",
    "columnB.line18", "columnB.line19", "columnB.line20", "columnB.line21",
    "columnB.line23b", "columnB.line23c", "columnB.line24b", "columnB.line24c",
    "columnB.line25b", "columnB.line25c",
    "columnC.line14", "columnC.line15", "columnC.line16", "columnC.line17",
    "columnC.line18", "columnC.line19", "columnC.line20", "columnC.line21",
    "columnC.line23b", "columnC.line23c", "columnC.line24b", "columnC.line24c",
    "columnC.line25b", "columnC.line25c",
    "columnD.line14", "columnD.line15", "columnD.line16", "columnD.line17",
    "columnD.line18", "columnD.line19", "columnD.line20", "columnD.line21",
    "columnD.line25b", "columnD.line25c",
    "line26",
    kNotOnForm,
};
inline constexpr std::string_view kForm2210FlagLines[] = {
    kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm,
};

inline constexpr FieldSpec kForm2210Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 63, 0, kForm2210AmountLines},
    {"flag", 504, 1, FieldKind::flag, 8, 0, kForm2210FlagLines},
};
inline constexpr RecordLayout kForm2210Layout{"Form 2210", "ET ", 512, kForm2210Fields};

}  // namespace qz
