// Form 4255's data record: two properties, one in each half of 256 bytes,
// both halves laid out alike. A half holds 13 MBF amounts from byte 8 (rows
// 1 to 9 are printed, 10 to 13 carried), the kind of property, the two
// dates as "MM/DD/YY", a one-character mark, and the form's five totals as
// MBF singles, each in the first 4 bytes of an 8-byte field (a run with a
// stride of 8). Bytes 0 to 7,
// 185 to 192 and 233 to 255 of a half are not read.
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr int kRecaptureHalfLength = 256;

inline constexpr FieldSpec kForm4255Fields[] = {
    {"firstAmount", 8, 8, FieldKind::mbfDouble, 13},
    {"firstKindOfProperty", 112, 56, FieldKind::text},
    {"firstDatePlacedInService", 168, 8, FieldKind::text},
    {"firstDateCeasedToQualify", 176, 8, FieldKind::text},
    {"firstMark", 184, 1, FieldKind::flag},
    {"firstTotal", 193, 4, FieldKind::mbfSingle, 5, 8},
    {"secondAmount", 256 + 8, 8, FieldKind::mbfDouble, 13},
    {"secondKindOfProperty", 256 + 112, 56, FieldKind::text},
    {"secondDatePlacedInService", 256 + 168, 8, FieldKind::text},
    {"secondDateCeasedToQualify", 256 + 176, 8, FieldKind::text},
    {"secondMark", 256 + 184, 1, FieldKind::flag},
    {"secondTotal", 256 + 193, 4, FieldKind::mbfSingle, 5, 8},
};
inline constexpr RecordLayout kForm4255Layout{"Form 4255", "RIC", 512, kForm4255Fields};

// The fields of one half, by the index of the half (0 first, 1 second).
struct RecaptureHalfFields {
  const FieldSpec& amounts;
  const FieldSpec& kindOfProperty;
  const FieldSpec& datePlacedInService;
  const FieldSpec& dateCeasedToQualify;
  const FieldSpec& mark;
  const FieldSpec& totals;
};
inline constexpr RecaptureHalfFields kRecaptureHalves[] = {
    {kForm4255Fields[0], kForm4255Fields[1], kForm4255Fields[2], kForm4255Fields[3],
     kForm4255Fields[4], kForm4255Fields[5]},
    {kForm4255Fields[6], kForm4255Fields[7], kForm4255Fields[8], kForm4255Fields[9],
     kForm4255Fields[10], kForm4255Fields[11]},
};

}  // namespace qz
