// Form 3903's data record: 30 MBF amounts (amount k is form line k for k up
// to 23; 24 to 30 are carried, never printed), then the check-box codes of
// lines 17 and 18 ("1" box a, "2" box b). Bytes 242 on are not read.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr FieldSpec kForm3903Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 30},
    {"line17CheckBox", 240, 1, FieldKind::flag},
    {"line18CheckBox", 241, 1, FieldKind::flag},
};
inline constexpr RecordLayout kForm3903Layout{"Form 3903", "ME ", 512, kForm3903Fields};

}  // namespace qz
