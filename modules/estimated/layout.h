// The estimated-tax record: 20 MBF amounts, then three one-character flags;
// bytes 163 on are not read. Amounts 12 to 15 are the payments of vouchers 1
// to 4, each printed on its voucher's line 1, "Amount of payment"; the
// others and the flags are the main module's, never printed (the worksheet
// and the amended schedule print blank).
#pragma once

#include "frame/record_layout.h"

namespace qz {

inline constexpr std::string_view kEstimatedTaxAmountLines[] = {
    kNotOnForm,        kNotOnForm,        kNotOnForm,        kNotOnForm,        kNotOnForm,
    kNotOnForm,        kNotOnForm,        kNotOnForm,        kNotOnForm,        kNotOnForm,
    kNotOnForm,        "voucher1.amount", "voucher2.amount", "voucher3.amount", "voucher4.amount",
    kNotOnForm,        kNotOnForm,        kNotOnForm,        kNotOnForm,        kNotOnForm,
};
inline constexpr std::string_view kEstimatedTaxFlagLines[] = {kNotOnForm, kNotOnForm, kNotOnForm};

inline constexpr FieldSpec kEstimatedTaxFields[] = {
    {"amount", 0, 8, FieldKind::mbfDouble, 20, 0, kEstimatedTaxAmountLines},
    {"flag", 160, 1, FieldKind::flag, 3, 0, kEstimatedTaxFlagLines},
};
inline constexpr RecordLayout kEstimatedTaxLayout{"Form 1040-ES", "EST", 512, kEstimatedTaxFields};

}  // namespace qz
