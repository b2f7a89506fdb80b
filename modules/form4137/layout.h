// Form 4137's data record: two form copies of 256 bytes each, copy 1 in
// bytes 0 to 255 and copy 2 in bytes 256 to 511, laid out alike: the ten
// MBF amounts of form lines 1 to 10, the owner flag ("S" the spouse's copy,
// anything else the taxpayer's) and three employer names. The last 43 bytes
// of each copy are not read. A copy's line names carry its number
// ("copy2.line8"); the owner flag is never printed itself, it picks whose
// name, number and occupation the copy shows.
#pragma once

#include <string_view>

#include "frame/record_layout.h"

namespace qz {

inline constexpr int kTipCopyLength = 256;

// Line 9 is printed again on the Schedule U.
inline constexpr std::string_view kForm4137Copy1AmountLines[] = {
    "copy1.line1", "copy1.line2", "copy1.line3", "copy1.line4", "copy1.line5",
    "copy1.line6", "copy1.line7", "copy1.line8", "copy1.line9", "copy1.line10",
};
inline constexpr std::string_view kForm4137Copy2AmountLines[] = {
    "copy2.line1", "copy2.line2", "copy2.line3", "copy2.line4", "copy2.line5",
    "copy2.line6", "copy2.line7", "copy2.line8", "copy2.line9", "copy2.line10",
};
inline constexpr std::string_view kForm4137OwnerFlagLines[] = {kNotOnForm};
inline constexpr std::string_view kForm4137Copy1EmployerLines[] = {
    "copy1.employerName1", "copy1.employerName2", "copy1.employerName3"};
inline constexpr std::string_view kForm4137Copy2EmployerLines[] = {
    "copy2.employerName1", "copy2.employerName2", "copy2.employerName3"};

inline constexpr FieldSpec kForm4137Fields[] = {
    {"copy1Amount", 0, 8, FieldKind::mbfDouble, 10, 0, kForm4137Copy1AmountLines},
    {"copy1OwnerFlag", 80, 1, FieldKind::flag, 1, 0, kForm4137OwnerFlagLines, CodeTable::owner},
    {"copy1EmployerName", 81, 44, FieldKind::text, 3, 0, kForm4137Copy1EmployerLines},
    {"copy2Amount", kTipCopyLength + 0, 8, FieldKind::mbfDouble, 10, 0, kForm4137Copy2AmountLines},
    {"copy2OwnerFlag", kTipCopyLength + 80, 1, FieldKind::flag, 1, 0, kForm4137OwnerFlagLines,
     CodeTable::owner},
    {"copy2EmployerName", kTipCopyLength + 81, 44, FieldKind::text, 3, 0, kForm4137Copy2EmployerLines},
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
