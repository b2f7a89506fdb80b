// QZP2210: Form 2210, underpayment of estimated tax, two pages.
//
// Start-up, find the "ET " entry, read its record's 63 amounts, print both
// pages (nothing in silent mode), exit.

#include <vector>

#include "frame/client_files.h"
#include "frame/module.h"
#include "modules/form2210/form_text.h"
#include "modules/form2210/layout.h"

namespace qz {
namespace {

constexpr std::string_view kDaysPattern = " #### Days";
constexpr double kEmpty = 0.0;  // the cells that always show the empty mark

struct Form2210 {
  Module& m;
  FormText text;
  std::vector<double> amount;  // 1 to 63; entry 0 stays 0
  std::string columnRule;

  const std::string& row(int n) const { return text.line(n); }

  // The Part I amounts, columns 70 to 79 (line 26's 71 to 80).
  void rightColumn(int line, double value) {
    m.print(row(line));
    m.printAmount(value, true);
  }

  // An amount in columns 56 to 65, then the rule, two blanks and the rule.
  void innerColumn(int line, double value) {
    m.print(row(line));
    m.printAmount(value);
    m.print(columnRule);
    m.print("  ");
    m.print(columnRule);
    m.endLine();
  }

  void threeAmounts(int line, double a, double b, double c) {
    m.print(row(line));
    m.printAmount(a);
    m.print(columnRule);
    m.printAmount(b);
    m.print(columnRule);
    m.printAmount(c);
  }

  void fourColumn(int line, double a, double b, double c, double d) {
    threeAmounts(line, a, b, c);
    m.print(columnRule);
    m.printAmount(d, true);
  }

  // Column (d) shaded: the fragment of entry 87 in its place.
  void threeColumn(int line, double a, double b, double c) {
    threeAmounts(line, a, b, c);
    m.print(row(87));
    m.endLine();
  }

  void daysFourColumn(int line, double a, double b, double c, double d) {
    m.setAmountPattern(kDaysPattern);
    fourColumn(line, a, b, c, d);
    m.restoreStandardPattern();
  }

  void daysThreeColumn(int line, double a, double b, double c) {
    m.setAmountPattern(kDaysPattern);
    threeColumn(line, a, b, c);
    m.restoreStandardPattern();
  }

  void rows(int first, int last) {
    for (int n = first; n <= last; ++n) m.printLine(row(n));
  }

  double a(int k) const { return amount[static_cast<std::size_t>(k)]; }

  void printPage1() {
    const SharedState& s = m.state();
    m.emptyLines(6);
    rows(1, 5);
    m.printNameLine(s.returnNames, 5, columnRule, 57, " ", s.taxpayerSsn);
    m.printLine(row(6));
    m.printWideLine(row(7));
    rows(8, 11);
    rightColumn(12, a(1));
    rightColumn(13, a(2));
    rightColumn(14, a(3));
    innerColumn(15, a(4));
    innerColumn(16, a(5));
    m.printLine(row(17));
    rightColumn(18, a(6));
    rightColumn(19, a(7));
    innerColumn(20, a(8));
    rows(21, 22);
    rightColumn(23, a(9));
    m.printLine(row(24));
    rightColumn(25, a(10));
    rightColumn(26, a(11));
    rightColumn(27, a(12));
    m.printLine(row(28));
    m.printWideLine(row(29));
    rows(30, 36);
    fourColumn(37, a(13), a(13), a(13), a(13));
    rows(38, 39);
    fourColumn(40, a(14), a(24), a(38), a(52));
    fourColumn(41, kEmpty, a(25), a(39), a(53));
    fourColumn(42, kEmpty, a(26), a(40), a(54));
    fourColumn(43, kEmpty, a(27), a(41), a(55));
    fourColumn(44, a(15), a(28), a(42), a(56));
    fourColumn(45, kEmpty, a(29), a(43), a(57));
    m.printLine(row(46));
    fourColumn(47, a(16), a(30), a(44), a(58));
    m.printLine(row(48));
    fourColumn(49, a(17), a(31), a(45), a(59));
    m.printLine(row(50));
    m.printWideLine(row(86));
    m.formFeed();
  }

  void printPage2() {
    const SharedState& s = m.state();
    m.emptyLines(6);
    m.print(m.printerText(wideLineOn));
    m.print("Form 2210       ");
    m.print(s.returnNames);
    m.print("   SSN:");
    m.print(s.taxpayerSsn);
    m.moveToColumn(125);
    m.print("Page 2");
    m.print(m.printerText(wideLineOff));
    m.endLine();
    rows(51, 58);
    fourColumn(59, a(16), a(30), a(44), a(58));
    rows(60, 64);
    daysThreeColumn(65, a(18), a(32), a(46));
    threeColumn(66, a(19), a(33), a(47));
    rows(67, 71);
    daysThreeColumn(72, a(20), a(34), a(48));
    threeColumn(73, a(21), a(35), a(49));
    rows(74, 78);
    daysFourColumn(79, a(22), a(36), a(50), a(60));
    fourColumn(80, a(23), a(37), a(51), a(61));
    rows(81, 83);
    rightColumn(84, a(62));
    m.printLine(row(85));
    m.printWideLine(row(86));
    m.formFeed();
  }
};

void form2210(Module& m) {
  m.setAmountPatterns();
  m.copyPrinterTexts();
  m.openOutput(140);
  Form2210 form{m, m.loadFormText(form2210Text(), m.plainCharacterMode()), {}, {}};
  form.columnRule = form.row(1).substr(21, 1);

  FormEntries entries = m.findFormEntries(kForm2210Layout.formCode);
  if (!entries.found) return;
  RecordBytes record = m.readReturnRecord(entries.dataRecord);
  form.amount = unpackAmounts(record, kForm2210Layout.field("amount"), true);

  if (m.silentMode()) return;
  form.printPage1();
  form.printPage2();
}

}  // namespace
}  // namespace qz

int main() { return qz::runModule({.name = "QZP2210"}, qz::form2210); }
