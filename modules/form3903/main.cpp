// QZP3903: Form 3903, moving expenses, one page.
//
// Find the "ME " entry and read its record before anything else: a return
// without the form never opens the output device. Then the start-up (the
// amount patterns, the printer texts, the form text), the output device
// opened with a width of 135, the page printed (nothing in silent mode),
// exit.

#include <string>
#include <vector>

#include "frame/client_files.h"
#include "frame/module.h"
#include "modules/form3903/form_text.h"
#include "modules/form3903/layout.h"

namespace qz {
namespace {

constexpr int kLineWidth = 135;
constexpr int kCheckBoxColumn = 28;

// The check-box mark of a box: "X" when the line's code is the box's code.
// The code is compared as stored, one byte, nothing trimmed.
char checkBoxMark(const std::string& code, std::string_view boxCode) {
  return code == boxCode ? 'X' : '_';
}

struct Form3903 {
  Module& m;
  FormText text;               // empty in silent mode
  std::vector<double> amount;  // 1 to 30; entry 0 stays 0
  std::string line17Code;
  std::string line18Code;

  const std::string& row(int n) const { return text.line(n); }
  double a(int k) const { return amount[static_cast<std::size_t>(k)]; }

  void rows(int first, int last) {
    for (int n = first; n <= last; ++n) m.printLine(row(n));
  }

  // Columns 70 to 79: the 69-character row whole, then the amount.
  void rightColumn(int n, double value, bool lineEnd = true) {
    m.print(row(n));
    m.printAmount(value, lineEnd);
  }

  // Columns 55 to 64 in place of the row's own.
  void middleColumn(int n, double value) { m.printRowWithAmountAt(row(n), 55, value); }

  // Columns 40 to 49 in place of the row's own.
  void innerColumn(int n, double value) { m.printRowWithAmountAt(row(n), 40, value); }

  // The row with the mark in its check-box cell, column 28.
  std::string markedRow(int n, char mark) const {
    std::string marked = row(n);
    marked[kCheckBoxColumn - 1] = mark;
    return marked;
  }

  // Box a of lines 17 and 18: the mark alone.
  void checkBoxRow(int n, char mark) { m.printLine(markedRow(n, mark)); }

  // Box b: the mark and the line's amount in columns 55 to 64.
  void checkBoxAmountRow(int n, char mark, double value) {
    m.printRowWithAmountAt(markedRow(n, mark), 55, value);
  }

  void printPage() {
    const SharedState& s = m.state();
    m.emptyLines(2);
    rows(1, 5);
    m.printNameLine(s.returnNames, 5, row(6), 64, "  ", s.taxpayerSsn);
    m.printLine(row(7));
    // Part of the mileage test: lines 1 to 3.
    rightColumn(8, a(1));
    rightColumn(9, a(2));
    rightColumn(10, a(3));
    m.printLine(row(64));
    rows(11, 16);
    // Line 4 has no line end of its own: row 18 does not fit beside it in
    // the 135 columns, so the channel starts it on a new line.
    rightColumn(17, a(4), false);
    rows(18, 19);
    middleColumn(20, a(5));
    innerColumn(21, a(6));
    m.printLine(row(62));
    middleColumn(22, a(7));
    m.printLine(row(63));
    rightColumn(23, a(8));
    rows(24, 25);
    middleColumn(26, a(9));
    innerColumn(27, a(10));
    m.printLine(row(62));
    middleColumn(28, a(11));
    middleColumn(29, a(12));
    rows(30, 32);
    middleColumn(33, a(13));
    innerColumn(34, a(14));
    m.printLine(row(62));
    middleColumn(35, a(15));
    middleColumn(36, a(16));
    rows(37, 38);
    checkBoxRow(39, checkBoxMark(line17Code, "1"));
    checkBoxAmountRow(40, checkBoxMark(line17Code, "2"), a(17));
    checkBoxRow(41, checkBoxMark(line18Code, "1"));
    checkBoxAmountRow(42, checkBoxMark(line18Code, "2"), a(18));
    rows(43, 45);
    innerColumn(46, a(19));
    rows(47, 49);
    middleColumn(50, a(20));
    middleColumn(51, a(21));
    m.printLine(row(63));
    rows(52, 54);
    rightColumn(55, a(22));
    rows(56, 58);
    rightColumn(59, a(23));
    m.printLine(row(60));
    m.printWideLine(row(61), false);
    m.formFeed();
  }
};

void form3903(Module& m) {
  FormEntries entries = m.findFormEntries(kForm3903Layout.formCode);
  if (!entries.found) return;
  RecordBytes record = m.readReturnRecord(entries.dataRecord);
  Form3903 form{m, {}, unpackAmounts(record, kForm3903Layout.field("amount"), true),
                fieldText(record, kForm3903Layout.field("line17CheckBox")),
                fieldText(record, kForm3903Layout.field("line18CheckBox"))};

  m.setAmountPatterns();
  m.copyPrinterTexts();
  // Silent mode prints nothing and so needs no form text; every other run
  // mode prints the form, and so loads it.
  if (!m.silentMode()) form.text = m.loadFormText(form3903Text(), m.plainCharacterMode());

  m.closeAllFiles();
  m.openOutput(kLineWidth);
  if (m.silentMode()) return;
  form.printPage();
}

}  // namespace
}  // namespace qz

int main() { return qz::runModule({.name = "QZP3903"}, qz::form3903); }
