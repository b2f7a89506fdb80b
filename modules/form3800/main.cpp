// QZP3800: Form 3800, general business credit, one page, from the amounts
// of the "GBC" record.

#include "modules/form3800/form_info.h"

#include "frame/module_run.h"
#include "modules/form3800/form_text.h"
#include "modules/form3800/layout.h"

namespace qz {
namespace {

constexpr int kFooterRow = 67;

class Form3800 : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries& entries) override {
    setAmounts(readReturnRecord(entries.dataRecord), kForm3800Layout.field("amount"));
  }

  void printForm() override {
    const SharedState& s = state();
    emptyLines(5);
    printRows(1, 5);
    nameLine(s.returnNames, 3, 58, " ", s.taxpayerSsn);
    printRows(7, 9);
    // Part I: lines 1 to 6, each with the rule under it; the three rows of
    // line 7, then lines 8 and 9 (row 29 closes Part I).
    for (int k = 1; k <= 6; ++k) {
      amountAfterRow(8 + 2 * k, amount(k));
      printRow(9 + 2 * k);
    }
    printRows(22, 23);
    for (int k = 7; k <= 9; ++k) {
      amountAfterRow(10 + 2 * k, amount(k));
      printRow(11 + 2 * k);
    }
    // Part II: each amount on the last row of its line.
    printRows(30, 35);
    amountAfterRow(36, amount(10));
    printRows(37, 42);
    amountAfterRow(43, amount(11));
    printRow(44);
    amountAfterRow(45, amount(12));
    printRows(46, 49);
    amountAfterRow(50, amount(13));
    printRows(51, 54);
    amountAfterRow(55, amount(14));
    printRow(56);
    amountAfterRow(57, amount(15));
    printRows(58, 59);
    amountAfterRow(60, amount(16));
    printRows(61, 64);
    amountAfterRow(65, amount(17));
    printRow(66);
    wideRow(kFooterRow);
    formFeed();
  }
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form3800>(qz::kForm3800, argc, argv);
}
