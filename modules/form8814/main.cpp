// QZP8814: Form 8814, the parents' election to report a child's interest
// and dividends, one page.
//
// Start-up (the amount patterns, the printer texts, the output device opened
// with a width of 140, the form text and its column rule), find the "PER"
// entry, read its record's 20 amounts and the child's name and number,
// print the page in every run mode, exit. The output device is opened before
// the directory is read, so it is opened (and left empty) for a return
// without the form too.

#include <string>
#include <vector>

#include "frame/client_files.h"
#include "frame/module.h"
#include "modules/form8814/form_text.h"
#include "modules/form8814/layout.h"

namespace qz {
namespace {

constexpr int kLineWidth = 140;
constexpr int kNameColumn = 3;
constexpr int kNumberRuleColumn = 58;
constexpr int kColumnRuleRow = 19;
// Where a step caption leaves normal print: its box "│Step 1 │ ".
constexpr std::size_t kStepBoxWidth = 10;

struct Form8814 {
  Module& m;
  FormText text;
  std::string columnRule;
  std::vector<double> amount;  // 1 to 20; entry 0 stays 0
  std::string childName;
  std::string childSsn;

  const std::string& row(int n) const { return text.line(n); }
  double a(int k) const { return amount[static_cast<std::size_t>(k)]; }

  void rows(int first, int last) {
    for (int n = first; n <= last; ++n) m.printLine(row(n));
  }

  // Columns 70 to 79: the 69-character row whole, then the amount.
  void rightColumn(int n, double value) {
    m.print(row(n));
    m.printAmount(value, true);
  }

  // Columns 59 to 68 in place of the row's own.
  void middleColumn(int n, double value) { m.printRowWithAmountAt(row(n), 59, value); }

  // Columns 48 to 57 in place of the row's own.
  void innerColumn(int n, double value) { m.printRowWithAmountAt(row(n), 48, value); }

  // A name at column 3, the rule at column 58, a blank and the number.
  void nameLine(const std::string& name, const std::string& number) {
    m.printNameLine(name, kNameColumn, columnRule, kNumberRuleColumn, " ", number);
  }

  // A step caption: its box in normal print, the rest (and its
  // continuation row, if any) in wide-line print.
  void stepCaption(int n, const std::string& continuation) {
    m.print(row(n).substr(0, kStepBoxWidth));
    m.print(m.printerText(wideLineOn));
    m.print(row(n).substr(kStepBoxWidth));
    m.print(continuation);
    m.print(m.printerText(wideLineOff));
    m.endLine();
  }

  // Text that starts or ends wide-line print: the control text directly
  // followed by the row.
  void rowAfter(PrinterCode code, int n) {
    m.print(m.printerText(code));
    m.printLine(row(n));
  }

  void printPage() {
    const SharedState& s = m.state();
    m.emptyLines(3);
    rows(1, 5);
    // The general instructions, rows 6 to 16, in wide-line print.
    rowAfter(wideLineOn, 6);
    rows(7, 16);
    rowAfter(wideLineOff, 17);
    m.printLine(row(18));
    nameLine(s.returnNames, s.taxpayerSsn);
    rows(20, 21);
    nameLine(childName, childSsn);  // in place of row 22
    rows(23, 25);
    stepCaption(26, row(27));
    m.printLine(row(28));
    rightColumn(29, a(1));
    rows(30, 31);
    innerColumn(32, a(2));
    rows(33, 37);
    middleColumn(38, a(3));
    rows(39, 40);
    middleColumn(41, a(4));
    m.printLine(row(42));
    rightColumn(43, a(5));
    rows(44, 46);
    rightColumn(47, a(6));
    m.printLine(row(48));
    rightColumn(49, a(7));
    rows(50, 54);
    rightColumn(55, a(8));
    m.printLine(row(56));
    stepCaption(57, "");
    m.printLine(row(58));
    rightColumn(59, a(9));
    m.printLine(row(60));
    rightColumn(61, a(10));
    rows(62, 65);
    rightColumn(66, a(11));
    rows(67, 68);
    // The note below line 8, rows 69 and 70, in wide-line print.
    rowAfter(wideLineOn, 69);
    m.printLine(row(70));
    rowAfter(wideLineOff, 71);
    m.printWideLine(row(72));
    m.formFeed();
  }
};

void form8814(Module& m) {
  m.setAmountPatterns();
  m.copyPrinterTexts();
  m.openOutput(kLineWidth);
  Form8814 form{m, m.loadFormText(form8814Text(), m.plainCharacterMode()), {}, {}, {}, {}};
  form.columnRule = form.row(kColumnRuleRow);

  FormEntries entries = m.findFormEntries(kForm8814Layout.formCode);
  if (!entries.found) return;
  RecordBytes record = m.readReturnRecord(entries.dataRecord);
  form.amount = unpackAmounts(record, kForm8814Layout.field("amount"), true);
  form.childName = trimmedField(m.state(), record, kForm8814Layout.field("childName"));
  form.childSsn = trimmedField(m.state(), record, kForm8814Layout.field("childSsn"));

  // Printed in every run mode: silent mode does not apply to this form.
  form.printPage();
}

}  // namespace
}  // namespace qz

int main() { return qz::runModule({.name = "QZP8814"}, qz::form8814); }
