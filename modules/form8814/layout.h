// Form 8814's data record: 20 MBF amounts (amounts 1 to 11 are the form's
// lines 1a to 8; 12 to 20 are carried, never printed), the child's name and
// the child's identifying number, both blank-padded, which fill the child's
// name line. Bytes 211 on are not read.
#pragma once

#include <string_view>

#include "frame/record_layout.h"

namespace qz {

inline constexpr std::string_view kForm8814AmountLines[] = {
    "line1a", "line1b", "line2a", "line2b", "line2c", "line3", "line4",
    "line5", "line6", "line7", "line8",
    kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm, kNotOnForm,
    kNotOnForm, kNotOnForm,
};
inline constexpr std::string_view kForm8814ChildNameLines[] = {"childName"};
inline constexpr std::string_view kForm8814ChildSsnLines[] = {"childSsn"};

inline constexpr FieldSpec kForm8814Fields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 20, 0, kForm8814AmountLines},
    {"childName", 160, 40, FieldKind::text, 1, 0, kForm8814ChildNameLines},
    {"childSsn", 200, 11, FieldKind::text, 1, 0, kForm8814ChildSsnLines},
};
inline constexpr RecordLayout kForm8814Layout{"Form 8814", "PER", 512, kForm8814Fields};

}  // namespace qz
