// QZP2210: Form 2210, underpayment of estimated tax, two pages, from the
// 63 amounts of the "ET " record.

#include "modules/form2210/form_info.h"

#include "frame/module_run.h"
#include "modules/form2210/form_text.h"
#include "modules/form2210/layout.h"

namespace qz {
namespace {

// Ten characters, as many as an amount cell such as columns 70 to 79, so a day count takes the
// same room in its cell as an amount would.
constexpr std::string_view kDaysPattern = " #### Days";
constexpr double kEmpty = 0.0;  // the cells that always show the empty mark
constexpr int kShadedColumnRow = 87;  // the rule and shading of column (d)
constexpr int kFooterRow = 86;

// Prints rows 1 to 50 on page 1 and 51 to 85 on page 2, in ascending order; row 86 closes both
// pages and row 87 stands in for a shaded cell. read() has to come before printForm(), because
// amount(k) takes its values from setAmounts. k counts from 1 in the order of
// kForm2210AmountLines, so a change of order there must be carried into the calls below.
class Form2210 : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries& entries) override {
    setAmounts(readReturnRecord(entries.dataRecord), kForm2210Layout.field("amount"));
  }

  void printForm() override {
    printPage1();
    printPage2();
  }

 private:
  // The Part I amounts, columns 70 to 79 (line 26's 71 to 80).
  void rightColumn(int n, double value) { amountAfterRow(n, value); }

  // An amount in columns 56 to 65, then the empty line-number box.
  void innerColumn(int n, double value) { amountThenRules(n, value, "  "); }

  // Leaves the line open after the third amount: the caller must add column (d), or the next row
  // would run on from it.
  void threeAmounts(int n, double first, double second, double third) {
    print(row(n));
    printAmount(first);
    print(columnRule());
    printAmount(second);
    print(columnRule());
    printAmount(third);
  }

  void fourColumn(int n, double first, double second, double third, double fourth) {
    threeAmounts(n, first, second, third);
    print(columnRule());
    printAmount(fourth, LineEnd::yes);
  }

  // Column (d) shaded: the fragment of its own row in its place.
  void threeColumn(int n, double first, double second, double third) {
    threeAmounts(n, first, second, third);
    printRow(kShadedColumnRow);
  }

  void printPage1() {
    const SharedState& s = state();
    emptyLines(6);
    printRows(1, 5);
    nameLine(s.returnNames, 5, 57, " ", s.taxpayerSsn);
    printRow(6);
    wideRow(7);
    printRows(8, 11);
    rightColumn(12, amount(1));
    rightColumn(13, amount(2));
    rightColumn(14, amount(3));
    innerColumn(15, amount(4));
    innerColumn(16, amount(5));
    printRow(17);
    rightColumn(18, amount(6));
    rightColumn(19, amount(7));
    innerColumn(20, amount(8));
    printRows(21, 22);
    rightColumn(23, amount(9));
    printRow(24);
    rightColumn(25, amount(10));
    rightColumn(26, amount(11));
    rightColumn(27, amount(12));
    printRow(28);
    wideRow(29);
    printRows(30, 36);
    fourColumn(37, amount(13), amount(13), amount(13), amount(13));
    printRows(38, 39);
    fourColumn(40, amount(14), amount(24), amount(38), amount(52));
    fourColumn(41, kEmpty, amount(25), amount(39), amount(53));
    fourColumn(42, kEmpty, amount(26), amount(40), amount(54));
    fourColumn(43, kEmpty, amount(27), amount(41), amount(55));
    fourColumn(44, amount(15), amount(28), amount(42), amount(56));
    fourColumn(45, kEmpty, amount(29), amount(43), amount(57));
    printRow(46);
    fourColumn(47, amount(16), amount(30), amount(44), amount(58));
    printRow(48);
    fourColumn(49, amount(17), amount(31), amount(45), amount(59));
    printRow(50);
    wideRow(kFooterRow);
    formFeed();
  }

  void printPage2() {
    const SharedState& s = state();
    emptyLines(6);
    inWidePrint([&] {
      print("Form 2210       ");
      print(s.returnNames);
      print("   SSN:");
      print(s.taxpayerSsn);
      moveToColumn(125);
      print("Page 2");
    });
    printRows(51, 58);
    fourColumn(59, amount(16), amount(30), amount(44), amount(58));
    printRows(60, 64);
    {
      // The inner block destroys the scope after this one row, so row 66 is printed without the
      // days pattern.
      PatternScope days(*this, kDaysPattern);
      threeColumn(65, amount(18), amount(32), amount(46));
    }
    threeColumn(66, amount(19), amount(33), amount(47));
    printRows(67, 71);
    {
      PatternScope days(*this, kDaysPattern);
      threeColumn(72, amount(20), amount(34), amount(48));
    }
    threeColumn(73, amount(21), amount(35), amount(49));
    printRows(74, 78);
    {
      PatternScope days(*this, kDaysPattern);
      fourColumn(79, amount(22), amount(36), amount(50), amount(60));
    }
    fourColumn(80, amount(23), amount(37), amount(51), amount(61));
    printRows(81, 83);
    rightColumn(84, amount(62));
    printRow(85);
    wideRow(kFooterRow);
    formFeed();
  }
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form2210>(qz::kForm2210, argc, argv);
}
