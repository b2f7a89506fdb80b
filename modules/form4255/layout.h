// Form 4255's data record: two properties, one in each half of 256 bytes,
// both halves laid out alike. A half holds 13 MBF amounts from byte 8, the
// kind of property, the two dates as "MM/DD/YY", a one-character mark, and
// the form's five totals as MBF singles, each in the first 4 bytes of an
// 8-byte field (a run with a stride of 8). Bytes 0 to 7, 185 to 192 and 233
// to 255 of a half are not read.
//
// The form's line names: amounts 1 to 9 of a property are lines 1, 3 to 7
// and 9 to 11, the dates lines 2 and 8; amounts 10 to 13 and the mark are
// carried, never printed. The totals are lines 12 to 16, printed from the
// second half only (of the last record loaded, on every page).
#pragma once

#include <string_view>

#include "frame/record_layout.h"

namespace qz {

inline constexpr int kRecaptureHalfLength = 256;

// A record's two properties fill two neighbouring columns of a page, A and
// B or C and D: the line names call them the first and second property.
inline constexpr std::string_view kForm4255FirstAmountLines[] = {
    "firstProperty.line1",  "firstProperty.line3",  "firstProperty.line4",
    "firstProperty.line5",  "firstProperty.line6",  "firstProperty.line7",
    "firstProperty.line9",  "firstProperty.line10", "firstProperty.line11",
    kNotOnForm,             kNotOnForm,             kNotOnForm,
    kNotOnForm,
};
inline constexpr std::string_view kForm4255SecondAmountLines[] = {
    "secondProperty.line1",  "secondProperty.line3",  "secondProperty.line4",
    "secondProperty.line5",  "secondProperty.line6",  "secondProperty.line7",
    "secondProperty.line9",  "secondProperty.line10", "secondProperty.line11",
    kNotOnForm,              kNotOnForm,              kNotOnForm,
    kNotOnForm,
};
// The kind of property fills the property's row of the form's "Kind of
// Property" block.
inline constexpr std::string_view kForm4255FirstKindLines[] = {"firstProperty.kindOfProperty"};
inline constexpr std::string_view kForm4255FirstPlacedLines[] = {"firstProperty.line2"};
inline constexpr std::string_view kForm4255FirstCeasedLines[] = {"firstProperty.line8"};
inline constexpr std::string_view kForm4255SecondKindLines[] = {"secondProperty.kindOfProperty"};
inline constexpr std::string_view kForm4255SecondPlacedLines[] = {"secondProperty.line2"};
inline constexpr std::string_view kForm4255SecondCeasedLines[] = {"secondProperty.line8"};
inline constexpr std::string_view kForm4255MarkLines[] = {kNotOnForm};
// The second half's totals replace the first's as the record is loaded.
inline constexpr std::string_view kForm4255FirstTotalLines[] = {kNotOnForm, kNotOnForm, kNotOnForm,
                                                                kNotOnForm, kNotOnForm};
inline constexpr std::string_view kForm4255SecondTotalLines[] = {"line12", "line13", "line14",
                                                                 "line15", "line16"};

inline constexpr FieldSpec kForm4255Fields[] = {
    {"firstAmount", 8, 8, FieldKind::mbfDouble, 13, 0, kForm4255FirstAmountLines},
    {"firstKindOfProperty", 112, 56, FieldKind::text, 1, 0, kForm4255FirstKindLines},
    {"firstDatePlacedInService", 168, 8, FieldKind::text, 1, 0, kForm4255FirstPlacedLines},
    {"firstDateCeasedToQualify", 176, 8, FieldKind::text, 1, 0, kForm4255FirstCeasedLines},
    {"firstMark", 184, 1, FieldKind::flag, 1, 0, kForm4255MarkLines},
    {"firstTotal", 193, 4, FieldKind::mbfSingle, 5, 8, kForm4255FirstTotalLines},
    {"secondAmount", 256 + 8, 8, FieldKind::mbfDouble, 13, 0, kForm4255SecondAmountLines},
    {"secondKindOfProperty", 256 + 112, 56, FieldKind::text, 1, 0, kForm4255SecondKindLines},
    {"secondDatePlacedInService", 256 + 168, 8, FieldKind::text, 1, 0, kForm4255SecondPlacedLines},
    {"secondDateCeasedToQualify", 256 + 176, 8, FieldKind::text, 1, 0, kForm4255SecondCeasedLines},
    {"secondMark", 256 + 184, 1, FieldKind::flag, 1, 0, kForm4255MarkLines},
    {"secondTotal", 256 + 193, 4, FieldKind::mbfSingle, 5, 8, kForm4255SecondTotalLines},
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
