// Form 8814's data record: 20 MBF amounts (amounts 1 to 11 are the form's
// lines 1a to 8; 12 to 20 are carried, never printed), the child's name and
// the child's identifying number, both blank-padded. Bytes 211 on are not
// read.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr FieldSpec kForm8814Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 20},
    {"childName", 160, 40, FieldKind::text},
    {"childSsn", 200, 11, FieldKind::text},
};
inline constexpr RecordLayout kForm8814Layout{"Form 8814", "PER", 512, kForm8814Fields};

}  // namespace qz
