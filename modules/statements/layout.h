// The record of one wage or pension statement: 13 MBF amounts (their meaning
// depends on the statement type; 11 and 12 are carried, never printed), then
// 27 text fields: the owner ("T" taxpayer, "S" spouse), the statement type as
// digits (1 to 12), the payer's name, and 24 texts the main module keeps for
// itself. Bytes 480 on are filler.
#pragma once

#include <iterator>

#include "frame/record_layout.h"

namespace qz {

inline constexpr int kStatementAmounts = 13;  // amount0 to amount12
inline constexpr int kStatementTexts = 27;    // text fields 0 to 26

// The amounts come first, in slot order, then the texts in field order: the
// module reads both by their place in this table.
inline constexpr FieldSpec kWageStatementFields[] = {
    {"amount0", 0, 8, FieldKind::mbfDouble},   {"amount1", 8, 8, FieldKind::mbfDouble},
    {"amount2", 16, 8, FieldKind::mbfDouble},  {"amount3", 24, 8, FieldKind::mbfDouble},
    {"amount4", 32, 8, FieldKind::mbfDouble},  {"amount5", 40, 8, FieldKind::mbfDouble},
    {"amount6", 48, 8, FieldKind::mbfDouble},  {"amount7", 56, 8, FieldKind::mbfDouble},
    {"amount8", 64, 8, FieldKind::mbfDouble},  {"amount9", 72, 8, FieldKind::mbfDouble},
    {"amount10", 80, 8, FieldKind::mbfDouble}, {"amount11", 88, 8, FieldKind::mbfDouble},
    {"amount12", 96, 8, FieldKind::mbfDouble},
    {"ownerCode", 104, 1, FieldKind::text},
    {"statementType", 105, 2, FieldKind::text},
    {"payerName", 107, 30, FieldKind::text},
    {"text3", 137, 30, FieldKind::text},
    {"text4", 167, 10, FieldKind::text},
    {"text5", 177, 1, FieldKind::text},
    {"text6", 178, 2, FieldKind::text},
    {"text7", 180, 1, FieldKind::text},
    {"text8", 181, 1, FieldKind::text},
    {"text9", 182, 14, FieldKind::text},
    {"text10", 196, 1, FieldKind::text},
    {"text11", 197, 30, FieldKind::text},
    {"text12", 227, 30, FieldKind::text},
    {"text13", 257, 14, FieldKind::text},
    {"text14", 271, 13, FieldKind::text},
    {"text15", 284, 8, FieldKind::text},
    {"text16", 292, 13, FieldKind::text},
    {"text17", 305, 13, FieldKind::text},
    {"text18", 318, 13, FieldKind::text},
    {"text19", 331, 13, FieldKind::text},
    {"text20", 344, 13, FieldKind::text},
    {"text21", 357, 13, FieldKind::text},
    {"text22", 370, 16, FieldKind::text},
    {"text23", 386, 4, FieldKind::text},
    {"text24", 390, 30, FieldKind::text},
    {"text25", 420, 30, FieldKind::text},
    {"text26", 450, 30, FieldKind::text},
};
static_assert(std::size(kWageStatementFields) == kStatementAmounts + kStatementTexts);

inline constexpr RecordLayout kWageStatementLayout{"WageStatementRecord", "W2 ", 512,
                                                   kWageStatementFields};

}  // namespace qz
