// QZP8814: Form 8814, the parents' election to report a child's interest
// and dividends, one page from the "PER" record's 20 amounts and the
// child's name and number.

#include "modules/form8814/form_info.h"

#include <string>

#include "frame/module_run.h"
#include "modules/form8814/form_text.h"
#include "modules/form8814/layout.h"

namespace qz {
namespace {

constexpr int kNameColumn = 3;
constexpr int kNumberRuleColumn = 58;
constexpr int kMiddleColumn = 59;  // the cells of columns 59 to 68
constexpr int kInnerColumn = 48;   // the cells of columns 48 to 57
// Where a step caption leaves normal print: its box "│Step 1 │ ".
constexpr std::size_t kStepBoxWidth = 10;

class Form8814 : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries& entries) override {
    RecordBytes record = readReturnRecord(entries.dataRecord);
    setAmounts(record, kForm8814Layout.field("amount"));
    childName_ = trimmedField(state(), record, kForm8814Layout.field("childName"));
    childSsn_ = trimmedField(state(), record, kForm8814Layout.field("childSsn"));
  }

  void printForm() override {
    const SharedState& s = state();
    emptyLines(3);
    printRows(1, 5);
    // The general instructions, rows 6 to 16, in wide print.
    rowAfter(wideLineOn, 6);
    printRows(7, 16);
    rowAfter(wideLineOff, 17);
    printRow(18);
    nameLine(s.returnNames, kNameColumn, kNumberRuleColumn, " ", s.taxpayerSsn);
    printRows(20, 21);
    nameLine(childName_, kNameColumn, kNumberRuleColumn, " ", childSsn_);  // for row 22
    printRows(23, 25);
    stepCaption(26, row(27));
    printRow(28);
    amountAfterRow(29, amount(1));
    printRows(30, 31);
    amountInCell(32, kInnerColumn, amount(2));
    printRows(33, 37);
    amountInCell(38, kMiddleColumn, amount(3));
    printRows(39, 40);
    amountInCell(41, kMiddleColumn, amount(4));
    printRow(42);
    amountAfterRow(43, amount(5));
    printRows(44, 46);
    amountAfterRow(47, amount(6));
    printRow(48);
    amountAfterRow(49, amount(7));
    printRows(50, 54);
    amountAfterRow(55, amount(8));
    printRow(56);
    stepCaption(57, "");
    printRow(58);
    amountAfterRow(59, amount(9));
    printRow(60);
    amountAfterRow(61, amount(10));
    printRows(62, 65);
    amountAfterRow(66, amount(11));
    printRows(67, 68);
    // The note below line 8, rows 69 and 70, in wide print.
    rowAfter(wideLineOn, 69);
    printRow(70);
    rowAfter(wideLineOff, 71);
    wideRow(72);
    formFeed();
  }

 private:
  // A step caption: its box in normal print, the rest (and its
  // continuation row, if any) in wide print.
  void stepCaption(int n, const std::string& continuation) {
    print(std::string_view(row(n)).substr(0, kStepBoxWidth));
    inWidePrint([&] {
      print(std::string_view(row(n)).substr(kStepBoxWidth));
      print(continuation);
    });
  }

  // A row that starts or ends wide print over several rows: the printer
  // code directly followed by the row.
  void rowAfter(PrinterCode code, int n) {
    print(printerCode(code));
    printRow(n);
  }

  std::string childName_;
  std::string childSsn_;
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form8814>(qz::kForm8814, argc, argv);
}
