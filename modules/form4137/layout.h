// Form 4137's data record: two form copies of 256 bytes each, copy 1 in
// bytes 0 to 255 and copy 2 in bytes 256 to 511, laid out alike: the ten
// MBF amounts of form lines 1 to 10, the owner flag ("S" the spouse's copy,
// anything else the taxpayer's) and three employer names. The last 43 bytes
// of each copy are not read.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr int kTipCopyLength = 256;

inline constexpr FieldSpec kForm4137Fields[] = {
    {"copy1Amount", 0, 8, FieldKind::mbfDouble, 10},
    {"copy1OwnerFlag", 80, 1, FieldKind::flag},
    {"copy1EmployerName", 81, 44, FieldKind::text, 3},
    {"copy2Amount", kTipCopyLength + 0, 8, FieldKind::mbfDouble, 10},
    {"copy2OwnerFlag", kTipCopyLength + 80, 1, FieldKind::flag},
    {"copy2EmployerName", kTipCopyLength + 81, 44, FieldKind::text, 3},
};
inline constexpr RecordLayout kForm4137Layout{"Form 4137", "TIP", 512, kForm4137Fields};

// The fields of one copy (1 or 2) in the table above.
struct TipCopyFields {
  const FieldSpec& amount;
  const FieldSpec& ownerFlag;
  const FieldSpec& employerName;
};
inline constexpr TipCopyFields kTipCopyFields[] = {
    {kForm4137Layout.field("copy1Amount"), kForm4137Layout.field("copy1OwnerFlag"),
     kForm4137Layout.field("copy1EmployerName")},
    {kForm4137Layout.field("copy2Amount"), kForm4137Layout.field("copy2OwnerFlag"),
     kForm4137Layout.field("copy2EmployerName")},
};

}  // namespace qz
