// Form 3800's data record: 30 MBF amounts (amount k is form line k for k up
// to 17; lines 10 and 11 carry one value each for their lettered parts), then
// nine one-character flags. Amounts 18 to 30, the flags and bytes 249 on
// belong to the main module; the form module does not print them.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr std::string_view kForm3800AmountLines[] = {
    "line1",    "line2",    "line3",    "line4",    "line5",    "line6",    "line7",
    "line8",    "line9",    "line10",   "line11",   "line12",   "line13",   "line14",
    "line15",   "line16",   "line17",   kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm,
    kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm,
    kNotOnForm, kNotOnForm,
};
inline constexpr std::string_view kForm3800FlagLines[] = {
    kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm,
    kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm,
};

inline constexpr FieldSpec kForm3800Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 30, 0, kForm3800AmountLines},
    {"flag", 240, 1, FieldKind::flag, 9, 0, kForm3800FlagLines},
};
inline constexpr RecordLayout kForm3800Layout{"Form 3800", "GBC", 512, kForm3800Fields};

}  // namespace qz
