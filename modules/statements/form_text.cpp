// The blocks of the twelve statement types, exact to the byte. Labels are
// printed from column 5; the amount follows the label directly.

#include "modules/statements/form_text.h"

namespace qz {
namespace {

// Type 1: each line alone, when its own amount is not zero.
constexpr AmountLine kOrdinaryWages[] = {
    {"    Federal Wages:", 1, 1},  {" Fed. Withholding:", 0, 2},  {"  Soc. Sec. Wages:", 3, 3},
    {"   SS Withholding:", 2, 4},  {"      State Wages:", 5, 5},  {"State Withholding:", 4, 6},
    {"     Local Wages:", 7, 7},   {"Local Withholding:", 6, 8},  {"   Allocated tips:", 8, 9},
    {" Adv. EIC Payment:", 9, 10}, {"   Soc. Sec. Tips:", 10, 11},
};

// Types 2, 3, 5, 6 and 7.
constexpr AmountLine kPension[] = {
    {"      Federal Gross:", 1, 1},
    {"Federal Withholding:", 0, 1},
    {"Fed. Taxable Amount:", 2, 1},
    {"  State Withholding:", 4, 2},
    {"  Local Withholding:", 6, 3},
};

// Type 4: each line alone.
constexpr AmountLine kCostRecoveryPension[] = {
    {"            Your Cost:", 1, 1}, {"Recovered prior years:", 2, 2},
    {"  Non-taxable portion:", 3, 3}, {"   Received this year:", 5, 4},
    {"      Taxable portion:", 6, 5}, {"    Carryover portion:", 7, 6},
    {" Federal Tax WithHeld:", 0, 7}, {"   State Tax WithHeld:", 4, 8},
};

// Type 8. The first four lines share group 1, so they print or stay out together: a gross of 500
// with no withholding, expenses of 100 and a taxable 400 sums to 1000, and all four lines appear,
// the zero one included.
constexpr AmountLine kOtherIncome[] = {
    {"         Federal Gross:", 1, 1},
    {"   Federal Withholding:", 0, 1},
    {"         Less Expenses:", 2, 1},
    {"Federal Taxable Amount:", 3, 1},
    {"     State Withholding:", 4, 2},
    {"     Local Withholding:", 6, 3},
};

// Type 9. Groups 1 to 4 pair a wage with its withholding, so wages of 1000 with nothing withheld
// still print both lines; groups 5 to 7 hold one line each and drop out when their amount is zero.
constexpr AmountLine kQualifiedGovernmentWages[] = {
    {"      Federal Wages:", 1, 1}, {"Federal Withholding:", 0, 1},
    {"    Soc. Sec. Wages:", 3, 2}, {"     SS Withholding:", 2, 2},
    {"        State Wages:", 5, 3}, {"  State Withholding:", 4, 3},
    {"        Local Wages:", 7, 4}, {"  Local Withholding:", 6, 4},
    {"     Allocated tips:", 8, 5}, {"   Adv. EIC Payment:", 9, 6},
    {"     Soc. Sec. Tips:", 10, 7},
};

// As type 9, slot 10 being the manse allowance.
constexpr AmountLine kChurchWages[] = {
    {"      Federal Wages:", 1, 1}, {"Federal Withholding:", 0, 1},
    {"    Soc. Sec. Wages:", 3, 2}, {"     SS Withholding:", 2, 2},
    {"        State Wages:", 5, 3}, {"  State Withholding:", 4, 3},
    {"        Local Wages:", 7, 4}, {"  Local Withholding:", 6, 4},
    {"     Allocated tips:", 8, 5}, {"   Adv. EIC Payment:", 9, 6},
    {"    MANSE Allowance:", 10, 7},
};

// Type 11. Slots and groups match type 8 and only the captions differ. Slot 5 and those from 7 up
// have no line here, so an amount stored there is not printed.
constexpr AmountLine kGambling[] = {
    {"       Gross Winnings:", 1, 1},
    {"  Federal Withholding:", 0, 1},
    {"        Less Expenses:", 2, 1},
    {"     Taxable Winnings:", 3, 1},
    {"    State Withholding:", 4, 2},
    {"    Local Withholding:", 6, 3},
};

// Type 12: slot 0 is never printed.
constexpr AmountLine kSocialSecurity[] = {
    {"   Total Benefits:", 1, 1},
    {"  Total Repayment:", 2, 2},
    {"     Net Benefits:", 3, 3},
    {"Medicare premiums", kTextOnly, 4},
    {"     paid for you:", 4, 4},
};

// The row's place is its statement type less one, so rows must stay in type order. The second
// value decides page breaks before a block starts: with 75 lines used, a block asking for 5 ends
// at 80 and stays, while one asking for 6 would reach 81 and opens a new page.
constexpr StatementBlock kBlocks[] = {
    {" -Ordinary Wages", 12, "", true, kOrdinaryWages},
    {" -Civil Service Pension", 5, "", false, kPension},
    {"- Military Pension", 5, "", false, kPension},
    {" -Cost Recovery Pension", 10, "", false, kCostRecoveryPension},
    {" -Qualified State Pension", 5, "", false, kPension},
    {" -1099's (To pensions and annuities on Form 1040)", 5, "", false, kPension},
    {" -IRA Distributions", 5, "", false, kPension},
    {" -Other Income (To Form 1040, line 22)", 6, "", false, kOtherIncome},
    {" -Qualified Government Wages", 8, "", false, kQualifiedGovernmentWages},
    {" -Church Wages", 8, "", false, kChurchWages},
    {" -Gambling Wages", 5, "", false, kGambling},
    {" -Social Security Income", 6, "Social Security", false, kSocialSecurity},
};

}  // namespace

// The type comes from the client's record and may be out of range; printStatement then prints
// nothing for that statement. The block is static, so the pointer stays valid for the whole run.
const StatementBlock* statementBlock(int type) {
  if (type < 1 || type > static_cast<int>(std::size(kBlocks))) return nullptr;
  // Type 1 is row 0 and type 12 is row 11; the check above keeps the index inside the table.
  return &kBlocks[type - 1];
}

}  // namespace qz
