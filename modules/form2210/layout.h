// Form 2210's data record: 63 MBF amounts, then 8 one-character flags.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr FieldSpec kForm2210Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 63},
    {"flag", 504, 1, FieldKind::flag, 8},
};
inline constexpr RecordLayout kForm2210Layout{"Form 2210", "ET ", 512, kForm2210Fields};

}  // namespace qz
