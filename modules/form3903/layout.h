// Form 3903's data record: 30 MBF amounts (amount k is form line k for k up
// to 23; 24 to 30 are carried, never printed), then the check-box codes of
// lines 17 and 18 ("1" box a, "2" box b). Bytes 242 on are not read.
#pragma once

#include <string_view>

#include "frame/record_layout.h"

namespace qz {

inline constexpr std::string_view kForm3903AmountLines[] = {
    "line1",    "line2",    "line3",    "line4",    "line5",    "line6",    "line7",
    "line8",    "line9",    "line10",   "line11",   "line12",   "line13",   "line14",
    "line15",   "line16",   "line17",   "line18",   "line19",   "line20",   "line21",
    "line22",   "line23",   kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm,
    kNotOnForm, kNotOnForm,
};
// The check boxes of a line are named for the line already.
inline constexpr std::string_view kForm3903Line17Box[] = {"line17CheckBox"};
inline constexpr std::string_view kForm3903Line18Box[] = {"line18CheckBox"};

inline constexpr FieldSpec kForm3903Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 30, 0, kForm3903AmountLines},
    {"line17CheckBox", 240, 1, FieldKind::flag, 1, 0, kForm3903Line17Box, CodeTable::checkBox},
    {"line18CheckBox", 241, 1, FieldKind::flag, 1, 0, kForm3903Line18Box, CodeTable::checkBox},
};
inline constexpr RecordLayout kForm3903Layout{"Form 3903", "ME ", 512, kForm3903Fields};

}  // namespace qz
