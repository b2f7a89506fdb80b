// Form 8615's data record: 20 MBF amounts (amounts 1 to 19 are the form's
// lines 1 to 18 with 12a and 12b; amount 20 is carried, never printed), then
// the parent's name, identifying number, filing-status code and number of
// exemptions among one-character texts the module reads and does not use.
// Bytes 218 on are not read. The parent's name and number print on the
// parent's line of the heading, the status as the mark in its box, the
// exemptions in the box after their caption.
#pragma once

#include "frame/record_layout.h"

namespace qz {

// Amount k is line k up to 11; 12 and 13 are lines 12a and 12b, so the
// later amounts run one ahead of their lines.
inline constexpr std::string_view kForm8615AmountLines[] = {
    "line1",    "line2",    "line3",    "line4",    "line5",    "line6",    "line7",
    "line8",    "line9",    "line10",   "line11",   "line12a",  "line12b",  "line13",
    "line14",   "line15",   "line16",   "line17",   "line18",   kNotOnForm,
};
inline constexpr std::string_view kForm8615NotOnForm[] = {kNotOnForm};
inline constexpr std::string_view kForm8615ParentNameLine[] = {"parentName"};
inline constexpr std::string_view kForm8615ParentSsnLine[] = {"parentSsn"};
inline constexpr std::string_view kForm8615FilingStatusLine[] = {"parentFilingStatus"};
inline constexpr std::string_view kForm8615ExemptionsLine[] = {"parentExemptions"};
inline constexpr std::string_view kForm8615FlagLines[] = {
    kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm,
};

inline constexpr FieldSpec kForm8615Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 20, 0, kForm8615AmountLines},
    {"reserved160", 160, 1, FieldKind::text, 1, 0, kForm8615NotOnForm},
    {"parentName", 161, 35, FieldKind::text, 1, 0, kForm8615ParentNameLine},
    {"parentSsn", 196, 11, FieldKind::text, 1, 0, kForm8615ParentSsnLine},
    {"parentFilingStatus", 207, 1, FieldKind::digits, 1, 0, kForm8615FilingStatusLine, CodeTable::filingStatus},
    {"reserved208", 208, 1, FieldKind::text, 1, 0, kForm8615NotOnForm},
    {"parentExemptions", 209, 2, FieldKind::digits, 1, 0, kForm8615ExemptionsLine},
    {"flag", 211, 1, FieldKind::flag, 7, 0, kForm8615FlagLines},
};
inline constexpr RecordLayout kForm8615Layout{"Form 8615", "C14", 512, kForm8615Fields};

}  // namespace qz
