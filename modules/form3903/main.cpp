// QZP3903: Form 3903, moving expenses, one page, from the "ME " record.

#include "modules/form3903/form_info.h"

#include <string>

#include "frame/module_run.h"
#include "modules/form3903/form_text.h"
#include "modules/form3903/layout.h"

namespace qz {
namespace {

constexpr int kCheckBoxColumn = 28;
constexpr int kMiddleColumn = 55;  // the cells of columns 55 to 64
constexpr int kInnerColumn = 40;   // the cells of columns 40 to 49
constexpr int kNumberRuleRow = 6;  // the rule before the identifying number
constexpr int kFooterRow = 61;

// The check-box mark of a box: "X" when the line's code is the box's code.
// The code is compared as stored, one byte, nothing trimmed.
char checkBoxMark(const std::string& code, std::string_view boxCode) {
  return code == boxCode ? 'X' : '_';
}

class Form3903 : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries& entries) override {
    RecordBytes record = readReturnRecord(entries.dataRecord);
    setAmounts(record, kForm3903Layout.field("amount"));
    line17Code_ = fieldText(record, kForm3903Layout.field("line17CheckBox"));
    line18Code_ = fieldText(record, kForm3903Layout.field("line18CheckBox"));
  }

  void printForm() override {
    const SharedState& s = state();
    emptyLines(2);
    printRows(1, 5);
    nameLine(s.returnNames, 5, row(kNumberRuleRow), 64, "  ", s.taxpayerSsn);
    printRow(7);
    // Part of the mileage test: lines 1 to 3.
    amountAfterRow(8, amount(1));
    amountAfterRow(9, amount(2));
    amountAfterRow(10, amount(3));
    printRow(64);
    printRows(11, 16);
    // Line 4 has no line end of its own: row 18 does not fit beside it in
    // the 135 columns, so the channel starts it on a new line.
    amountAfterRow(17, amount(4), LineEnd::no);
    printRows(18, 19);
    amountInCell(20, kMiddleColumn, amount(5));
    amountInCell(21, kInnerColumn, amount(6));
    printRow(62);
    amountInCell(22, kMiddleColumn, amount(7));
    printRow(63);
    amountAfterRow(23, amount(8));
    printRows(24, 25);
    amountInCell(26, kMiddleColumn, amount(9));
    amountInCell(27, kInnerColumn, amount(10));
    printRow(62);
    amountInCell(28, kMiddleColumn, amount(11));
    amountInCell(29, kMiddleColumn, amount(12));
    printRows(30, 32);
    amountInCell(33, kMiddleColumn, amount(13));
    amountInCell(34, kInnerColumn, amount(14));
    printRow(62);
    amountInCell(35, kMiddleColumn, amount(15));
    amountInCell(36, kMiddleColumn, amount(16));
    printRows(37, 38);
    // Lines 17 and 18: box a the mark alone, box b the mark and the amount.
    printLine(markedRow(39, kCheckBoxColumn, checkBoxMark(line17Code_, "1")));
    amountInCell(markedRow(40, kCheckBoxColumn, checkBoxMark(line17Code_, "2")), kMiddleColumn,
                 amount(17));
    printLine(markedRow(41, kCheckBoxColumn, checkBoxMark(line18Code_, "1")));
    amountInCell(markedRow(42, kCheckBoxColumn, checkBoxMark(line18Code_, "2")), kMiddleColumn,
                 amount(18));
    printRows(43, 45);
    amountInCell(46, kInnerColumn, amount(19));
    printRows(47, 49);
    amountInCell(50, kMiddleColumn, amount(20));
    amountInCell(51, kMiddleColumn, amount(21));
    printRow(63);
    printRows(52, 54);
    amountAfterRow(55, amount(22));
    printRows(56, 58);
    amountAfterRow(59, amount(23));
    printRow(60);
    wideRow(kFooterRow, LineEnd::no);
    formFeed();
  }

 private:
  std::string line17Code_;
  std::string line18Code_;
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form3903>(qz::kForm3903, argc, argv);
}
