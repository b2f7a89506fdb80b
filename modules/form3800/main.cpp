// QZP3800: Form 3800, general business credit, one page.
//
// Start-up (the output device opened with a width of 140, the form text
// loaded), find the "GBC" entry, read its record's amounts as stored, print
// the page (nothing in silent mode), exit. instanceCount is left for the main
// module: 1 from the start, the last entry's instance number once found.

#include <cstdint>
#include <string>
#include <vector>

#include "frame/client_files.h"
#include "frame/module.h"
#include "modules/form3800/form_text.h"
#include "modules/form3800/layout.h"

namespace qz {
namespace {

constexpr int kLineWidth = 140;
constexpr int kColumnRuleRow = 6;
constexpr int kFooterRow = 67;

struct Form3800 {
  Module& m;
  FormText text;               // empty in silent mode
  std::vector<double> amount;  // 1 to 30; entry 0 stays 0
  std::string columnRule;

  const std::string& row(int n) const { return text.line(n); }
  double a(int k) const { return amount[static_cast<std::size_t>(k)]; }

  void rows(int first, int last) {
    for (int n = first; n <= last; ++n) m.printLine(row(n));
  }

  // The 69-character row whole, then amount k in columns 70 to 79.
  void amountRow(int n, int k) {
    m.print(row(n));
    m.printAmount(a(k), true);
  }

  void printForm() {
    const SharedState& s = m.state();
    m.emptyLines(5);
    rows(1, 5);
    m.printNameLine(s.returnNames, 3, columnRule, 58, " ", s.taxpayerSsn);
    rows(7, 9);
    // Part I: lines 1 to 6, each with the rule under it; the three rows of
    // line 7, then lines 8 and 9 (row 29 closes Part I).
    for (int k = 1; k <= 6; ++k) {
      amountRow(8 + 2 * k, k);
      rows(9 + 2 * k, 9 + 2 * k);
    }
    rows(22, 23);
    for (int k = 7; k <= 9; ++k) {
      amountRow(10 + 2 * k, k);
      rows(11 + 2 * k, 11 + 2 * k);
    }
    // Part II: each amount on the last row of its line.
    rows(30, 35);
    amountRow(36, 10);
    rows(37, 42);
    amountRow(43, 11);
    rows(44, 44);
    amountRow(45, 12);
    rows(46, 49);
    amountRow(50, 13);
    rows(51, 54);
    amountRow(55, 14);
    rows(56, 56);
    amountRow(57, 15);
    rows(58, 59);
    amountRow(60, 16);
    rows(61, 64);
    amountRow(65, 17);
    rows(66, 66);
    m.printWideLine(row(kFooterRow));
    m.formFeed();
  }
};

void form3800(Module& m) {
  SharedState& s = m.state();
  m.setAmountPatterns();
  m.copyPrinterTexts();
  m.openOutput(kLineWidth);
  Form3800 form{m, {}, {}, {}};
  // The rows are needed wherever the page is printed, which is every run
  // mode but the silent one; a run mode above 3 prints the form as usual.
  if (!m.silentMode()) {
    form.text = m.loadFormText(form3800Text(), m.plainCharacterMode());
    form.columnRule = form.row(kColumnRuleRow);
  }
  s.entryIndex = 1;
  s.instanceCount = 1;

  FormEntries entries = m.findFormEntries(kForm3800Layout.formCode);
  if (!entries.found) return;
  s.entryIndex = 1;
  // A three-digit field: always within the 16-bit range.
  s.instanceCount = static_cast<std::int16_t>(entries.instanceNumber);
  RecordBytes record = m.readReturnRecord(entries.dataRecord);
  // As stored: no amount is set to 0 for being below a cent.
  form.amount = unpackAmounts(record, kForm3800Layout.field("amount"), false);

  if (m.silentMode()) return;
  form.printForm();
}

}  // namespace
}  // namespace qz

int main() { return qz::runModule({.name = "QZP3800"}, qz::form3800); }
