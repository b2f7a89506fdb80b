// Form 3800's data record: 30 MBF amounts (amount k is form line k for k up
// to 17; lines 10 and 11 carry one value each for their lettered parts), then
// nine one-character flags. Amounts 18 to 30, the flags and bytes 249 on
// belong to the main module; the form module does not read them.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr FieldSpec kForm3800Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 30},
    {"flag", 240, 1, FieldKind::flag, 9},
};
inline constexpr RecordLayout kForm3800Layout{"Form 3800", "GBC", 512, kForm3800Fields};

}  // namespace qz
