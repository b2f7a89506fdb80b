// QZP4137: Form 4137, social security tax on unreported tip income, with its
// Schedule U on the same sheet, for one or two persons of a return: the
// "TIP" record read as two form copies, copy 1 printed, copy 2 printed when
// it holds a form. On the screen the display is held three times per copy:
// after line 4, after line 10 and after the Schedule U.

#include "modules/form4137/form_info.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/module_run.h"
#include "frame/owner.h"
#include "modules/form4137/form_text.h"
#include "modules/form4137/layout.h"

namespace qz {
namespace {

constexpr std::string_view kSpouseFlag = "S";

constexpr int kRightColumn = 70;  // the cells of columns 70 to 79
constexpr int kInnerColumn = 56;  // the cells of columns 56 to 65
// The name lines take the rule before the identifying number from row 7,
// the address line the rule before the occupation from row 54.
constexpr int kNumberRuleRow = 7;
constexpr int kNumberRuleColumn = 49;
constexpr int kOccupationRuleRow = 54;
constexpr int kOccupationRuleColumn = 42;
constexpr int kFooterRow = 36;

// One form copy, one half of the record.
struct TipFormCopy {
  std::vector<double> amounts;  // lines 1 to 10 at [1] to [10]
  std::string ownerFlag;
  std::array<std::string, 3> employerNames;
};

// The copy's texts are cut to their significant length through the
// library's trimmedLength, flag first, then the three names: the state
// handed back holds the last of them in fieldText and fieldLength.
TipFormCopy readCopy(SharedState& state, const RecordBytes& record, const TipCopyFields& fields,
                     bool zeroBelowCent) {
  TipFormCopy copy;
  copy.amounts = unpackAmounts(record, fields.amount, zeroBelowCent);
  copy.ownerFlag = trimmedField(state, record, fields.ownerFlag);
  const FieldSpec& names = fields.employerName;
  for (int k = 1; k <= names.count; ++k) {
    const FieldSpec one{names.name, names.offsetOf(k), names.width, names.kind};
    copy.employerNames[static_cast<std::size_t>(k - 1)] = trimmedField(state, record, one);
  }
  return copy;
}

// A second copy is a form only when its line 8 holds an amount and it names
// its owner or an employer; otherwise the half is unused.
bool holdsAForm(const TipFormCopy& copy) {
  if (copy.amounts[8] == 0.0) return false;
  if (!copy.ownerFlag.empty()) return true;
  for (const std::string& name : copy.employerNames)
    if (!name.empty()) return true;
  return false;
}

// "S" is the spouse's copy; every other flag, a blank one included, the
// taxpayer's.
OwnerRole ownerRole(const TipFormCopy& copy) {
  return copy.ownerFlag == kSpouseFlag ? OwnerRole::spouse : OwnerRole::taxpayer;
}

class Form4137 : public FormPage {
 public:
  using FormPage::FormPage;

  // The address comes before the directory: it is read whether the return
  // holds the form or not, and a failure to read it is the one reported
  // even when the directory is damaged too.
  void beforeFind() override {
    address_ = clientAddress(state(), readReturnRecord(kClientRecordNumber));
  }

  // Runs only when the directory holds the form.
  void read(const FormEntries& entries) override {
    const RecordBytes record = readReturnRecord(entries.dataRecord);
    for (std::size_t c = 0; c < copies_.size(); ++c)
      copies_[c] = readCopy(state(), record, kTipCopyFields[c], info().zeroBelowCent);
  }

  void printForm() override {
    printCopy(copies_[0]);
    if (holdsAForm(copies_[1])) printCopy(copies_[1]);
  }

 private:
  void printCopy(const TipFormCopy& copy) {
    setAmounts(copy.amounts);
    const Owner owner = ownerOf(state(), ownerRole(copy));
    const std::string numberRule = ruleOf(kNumberRuleRow, kNumberRuleColumn);

    emptyLines(3);
    printRows(1, 6);
    nameLine(owner.name, 1, numberRule, kNumberRuleColumn, "", owner.ssn);
    printRows(8, 9);
    for (const std::string& name : copy.employerNames) {
      print("  ");
      print(name);
      endLine();
    }
    printRows(13, 15);
    amountInCell(16, kRightColumn, amount(1));
    amountInCell(17, kRightColumn, amount(2));
    amountInCell(18, kRightColumn, amount(3));
    printRow(19);
    amountInCell(20, kRightColumn, amount(4));
    pauseOnScreen();
    amountInCell(21, kRightColumn, amount(5));
    printRow(22);
    amountInCell(23, kInnerColumn, amount(6));
    printRows(24, 26);
    amountInCell(27, kInnerColumn, amount(7));
    printRows(28, 30);
    amountInCell(31, kRightColumn, amount(8));
    printRow(32);
    amountInCell(33, kRightColumn, amount(9));
    amountInCell(34, kRightColumn, amount(10));
    pauseOnScreen();
    printRow(35);
    // The footer has no line end of its own: row 37 does not fit beside it
    // in the 135 columns, so the channel starts it on a new line.
    wideRow(kFooterRow, LineEnd::no);
    printRow(37);

    // Schedule U.
    emptyLines(2);
    printRows(38, 50);
    nameLine(owner.name, 2, numberRule, kNumberRuleColumn, "", owner.ssn);
    printRows(52, 53);
    print(" ");
    print(address_.line1);
    moveToColumn(kOccupationRuleColumn);
    print(ruleOf(kOccupationRuleRow, kOccupationRuleColumn));
    print(owner.occupation);
    endLine();
    printRows(55, 56);
    print(" ");
    print(address_.line2);
    endLine();
    printRows(58, 59);
    amountInCell(60, kRightColumn, amount(9));
    printRows(61, 67);
    pauseOnScreen();
    formFeed();
  }

  // The two characters of a place-holder row from `column`: its rule and
  // the blank after it.
  std::string ruleOf(int rowNumber, int column) const {
    return row(rowNumber).substr(static_cast<std::size_t>(column - 1), 2);
  }

  ClientAddress address_;
  std::array<TipFormCopy, 2> copies_;
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form4137>(qz::kForm4137, argc, argv);
}
