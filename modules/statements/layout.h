// The record of one wage or pension statement: 13 MBF amounts (their meaning
// depends on the statement type; 11 and 12 are carried, never printed), then
// 27 text fields: the owner ("T" taxpayer, "S" spouse), the statement type as
// digits (1 to 12), the payer's name, and 24 texts the main module keeps for
// itself. Bytes 480 on are filler.
//
// Each amount's line is named by what the ordinary-wages block prints it as
// ("Fed. Withholding:" for amount0); the other types print the same slot
// under their own captions (amount1 is the pensions' "Federal Gross", amount2
// their "Fed. Taxable Amount", ...). The owner and the type choose where a
// statement is listed and under which title; the payer's name follows
// "From: ".
#pragma once

#include <iterator>

#include "frame/record_layout.h"

namespace qz {

inline constexpr int kStatementAmounts = 13;  // amount0 to amount12
inline constexpr int kStatementTexts = 27;    // text fields 0 to 26

inline constexpr std::string_view kStatementFederalWithholdingLine[] = {"federalWithholding"};
inline constexpr std::string_view kStatementFederalWagesLine[] = {"federalWages"};
inline constexpr std::string_view kStatementSocialSecurityWithholdingLine[] = {
    "socialSecurityWithholding"};
inline constexpr std::string_view kStatementSocialSecurityWagesLine[] = {"socialSecurityWages"};
inline constexpr std::string_view kStatementStateWithholdingLine[] = {"stateWithholding"};
inline constexpr std::string_view kStatementStateWagesLine[] = {"stateWages"};
inline constexpr std::string_view kStatementLocalWithholdingLine[] = {"localWithholding"};
inline constexpr std::string_view kStatementLocalWagesLine[] = {"localWages"};
inline constexpr std::string_view kStatementAllocatedTipsLine[] = {"allocatedTips"};
inline constexpr std::string_view kStatementAdvanceEicPaymentLine[] = {"advanceEicPayment"};
inline constexpr std::string_view kStatementSocialSecurityTipsLine[] = {"socialSecurityTips"};
inline constexpr std::string_view kStatementOwnerLine[] = {"ownerCode"};
inline constexpr std::string_view kStatementTypeLine[] = {"statementType"};
inline constexpr std::string_view kStatementPayerLine[] = {"from"};
inline constexpr std::string_view kStatementNotOnForm[] = {kNotOnForm};

// The amounts come first, in slot order, then the texts in field order: the
// module reads both by their place in this table.
inline constexpr FieldSpec kWageStatementFields[] = {
    {"amount0", 0, 8, FieldKind::mbfDouble, 1, 0, kStatementFederalWithholdingLine},
    {"amount1", 8, 8, FieldKind::mbfDouble, 1, 0, kStatementFederalWagesLine},
    {"amount2", 16, 8, FieldKind::mbfDouble, 1, 0, kStatementSocialSecurityWithholdingLine},
    {"amount3", 24, 8, FieldKind::mbfDouble, 1, 0, kStatementSocialSecurityWagesLine},
    {"amount4", 32, 8, FieldKind::mbfDouble, 1, 0, kStatementStateWithholdingLine},
    {"amount5", 40, 8, FieldKind::mbfDouble, 1, 0, kStatementStateWagesLine},
    {"amount6", 48, 8, FieldKind::mbfDouble, 1, 0, kStatementLocalWithholdingLine},
    {"amount7", 56, 8, FieldKind::mbfDouble, 1, 0, kStatementLocalWagesLine},
    {"amount8", 64, 8, FieldKind::mbfDouble, 1, 0, kStatementAllocatedTipsLine},
    {"amount9", 72, 8, FieldKind::mbfDouble, 1, 0, kStatementAdvanceEicPaymentLine},
    {"amount10", 80, 8, FieldKind::mbfDouble, 1, 0, kStatementSocialSecurityTipsLine},
    {"amount11", 88, 8, FieldKind::mbfDouble, 1, 0, kStatementNotOnForm},
    {"amount12", 96, 8, FieldKind::mbfDouble, 1, 0, kStatementNotOnForm},
    {"ownerCode", 104, 1, FieldKind::text, 1, 0, kStatementOwnerLine, CodeTable::owner},
    {"statementType", 105, 2, FieldKind::text, 1, 0, kStatementTypeLine, CodeTable::statementType},
    {"payerName", 107, 30, FieldKind::text, 1, 0, kStatementPayerLine},
    {"text3", 137, 30, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text4", 167, 10, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text5", 177, 1, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text6", 178, 2, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text7", 180, 1, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text8", 181, 1, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text9", 182, 14, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text10", 196, 1, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text11", 197, 30, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text12", 227, 30, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text13", 257, 14, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text14", 271, 13, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text15", 284, 8, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text16", 292, 13, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text17", 305, 13, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text18", 318, 13, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text19", 331, 13, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text20", 344, 13, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text21", 357, 13, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text22", 370, 16, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text23", 386, 4, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text24", 390, 30, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text25", 420, 30, FieldKind::text, 1, 0, kStatementNotOnForm},
    {"text26", 450, 30, FieldKind::text, 1, 0, kStatementNotOnForm},
};
static_assert(std::size(kWageStatementFields) == kStatementAmounts + kStatementTexts);

inline constexpr RecordLayout kWageStatementLayout{"WageStatementRecord", "W2 ", 512,
                                                   kWageStatementFields};

}  // namespace qz
