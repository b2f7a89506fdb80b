// Form 8615's data record: 20 MBF amounts (amounts 1 to 19 are the form's
// lines 1 to 18 with 12a and 12b; amount 20 is carried, never printed), then
// the parent's name, identifying number, filing-status code and number of
// exemptions among one-character texts the module reads and does not use.
// Bytes 218 on are not read.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr FieldSpec kForm8615Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 20},
    {"reserved160", 160, 1, FieldKind::text},
    {"parentName", 161, 35, FieldKind::text},
    {"parentSsn", 196, 11, FieldKind::text},
    {"parentFilingStatus", 207, 1, FieldKind::digits},
    {"reserved208", 208, 1, FieldKind::text},
    {"parentExemptions", 209, 2, FieldKind::digits},
    {"flag", 211, 1, FieldKind::flag, 7},
};
inline constexpr RecordLayout kForm8615Layout{"Form 8615", "C14", 512, kForm8615Fields};

}  // namespace qz
