// QZP6251: Form 6251, alternative minimum tax, one page, from the return's
// line values 700 to 748 of the shared state.

#include "modules/form6251/form_info.h"

#include <utility>
#include <vector>

#include "frame/module_run.h"
#include "modules/form6251/form_text.h"

namespace qz {
namespace {

constexpr int kFooterRow = 76;
// Rows with the amount in the right-hand column are printed whole, the
// amount after them (columns 70 to 79); rows with the amount in the inner
// column get it in their cell of columns 59 to 68.
constexpr int kInnerColumn = 59;
// The line values the form prints: keys 700 to 748 (731 and 733 belong to
// the never printed rows 53 and 55).
constexpr int kFirstKey = 700;
constexpr int kLastKey = 748;

class Form6251 : public FormPage {
 public:
  using FormPage::FormPage;

  // The line value of key k becomes amount k - 699; a key the main module
  // did not fill is 0.
  void read(const FormEntries&) override {
    std::vector<double> amounts{0.0};  // [0] unused
    for (int key = kFirstKey; key <= kLastKey; ++key)
      amounts.push_back(state().returnLineValue(key));
    setAmounts(std::move(amounts));
  }

  void printForm() override {
    const SharedState& s = state();
    emptyLines(2);
    printRows(1, 5);
    nameLine(s.returnNames, 3, 49, "  ", s.taxpayerSsn);
    printRow(7);
    // Lines 1 to 3.
    amountAfterRow(8, lineValue(700));
    amountAfterRow(9, lineValue(701));
    amountAfterRow(10, lineValue(702));
    printRow(11);
    // Adjustments: 4a to 4h, their sum 4i; 4j to 4t, their sum 4u.
    for (int n = 12; n <= 19; ++n) amountInCell(n, kInnerColumn, lineValue(691 + n));
    printRow(20);
    amountAfterRow(21, lineValue(711));
    printRow(22);
    amountInCell(23, kInnerColumn, lineValue(712));
    printRow(24);
    amountInCell(25, kInnerColumn, lineValue(713));
    printRow(26);
    for (int n = 27; n <= 35; ++n) amountInCell(n, kInnerColumn, lineValue(687 + n));
    printRow(36);
    amountAfterRow(37, lineValue(723));
    // Tax preference items: 5a to 5c, their sum 5d; 5e to 5h, their sum 5i.
    printRows(38, 39);
    amountInCell(40, kInnerColumn, lineValue(724));
    printRow(41);
    amountInCell(42, kInnerColumn, lineValue(725));
    amountInCell(43, kInnerColumn, lineValue(726));
    printRow(44);
    amountAfterRow(45, lineValue(727));
    printRows(46, 47);
    amountInCell(48, kInnerColumn, lineValue(728));
    printRow(49);
    amountInCell(50, kInnerColumn, lineValue(729));
    printRow(51);
    amountInCell(52, kInnerColumn, lineValue(730));
    amountInCell(54, kInnerColumn, lineValue(732));
    printRow(56);
    // Lines 5i to 19.
    amountAfterRow(57, lineValue(734));
    amountAfterRow(58, lineValue(735));
    amountAfterRow(59, lineValue(736));
    amountAfterRow(60, lineValue(737));
    printRow(61);
    amountAfterRow(62, lineValue(738));
    printRow(63);
    for (int n = 64; n <= 72; ++n) amountAfterRow(n, lineValue(675 + n));
    printRow(73);
    amountAfterRow(74, lineValue(748));
    printRow(75);
    // The footer has no line end of its own: the form feed follows it.
    wideRow(kFooterRow, LineEnd::no);
    formFeed();
  }

 private:
  // The return's line value of `key`, as read.
  double lineValue(int key) const { return amount(key - kFirstKey + 1); }
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form6251>(qz::kForm6251, argc, argv);
}
