// The estimated-tax record: 20 MBF amounts, then three one-character flags;
// bytes 163 on are not read. Amounts 12 to 15 are the payments of vouchers 1
// to 4; the others and the flags are the main module's, never printed.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr FieldSpec kEstimatedTaxFields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 20},
    {"flag", 160, 1, FieldKind::flag, 3},
};
inline constexpr RecordLayout kEstimatedTaxLayout{"Form 1040-ES", "EST", 512, kEstimatedTaxFields};

}  // namespace qz
