// QZPEST: the estimated-tax papers for the coming year: the worksheet and
// the amended schedule, both printed blank, and four payment vouchers with
// the payments of the "EST" record. Without an "EST" entry nothing is
// printed.

#include "modules/estimated/form_info.h"

#include <array>
#include <string>
#include <string_view>

#include "frame/module_run.h"
#include "modules/estimated/form_text.h"
#include "modules/estimated/layout.h"

namespace qz {
namespace {

constexpr int kVoucherCount = 4;
constexpr int kFirstVoucherAmount = 12;  // amounts 12 to 15: vouchers 1 to 4

// The two heading rows wider than the page: the part past the column given
// goes in wide print.
constexpr int kWorksheetHeadingRow = 2;
constexpr int kWorksheetHeadingSplit = 29;
constexpr int kScheduleHeadingRow = 39;
constexpr int kScheduleHeadingSplit = 31;
constexpr int kWorksheetFooterRow = 49;

// The voucher's rows and columns.
constexpr int kDueDateRow = 57;
constexpr int kStreetRow = 65;
constexpr int kCityRow = 67;
constexpr int kVoucherFooterRow = 71;
constexpr std::size_t kAddressColumn = 24;  // the rows' first 23 columns precede it
constexpr int kNamesRuleColumn = 21;
constexpr int kNumberRuleColumn = 67;

constexpr std::array<std::string_view, kVoucherCount> kDueDateText = {
    "April 16, 1990)", "June 15, 1991)", "Sept. 17, 1991)", "Jan. 15, 1991)"};

// The filing status of a joint return: only it prints the spouse's number.
constexpr std::string_view kMarriedFilingJointly = "2";

class EstimatedTax : public FormPage {
 public:
  using FormPage::FormPage;

  // Record 1 is read before the directory is opened: a damaged client
  // record is reported even for a return without vouchers, and before any
  // fault of the directory.
  void beforeFind() override {
    address_ = clientAddress(state(), readReturnRecord(kClientRecordNumber));
  }

  void read(const FormEntries& entries) override {
    if (!entries.found) return;
    setAmounts(readReturnRecord(entries.dataRecord), kEstimatedTaxLayout.field("amount"));
    found_ = true;
  }

  void printForm() override {
    if (!found_) return;
    // Page 1: the worksheet, the amended schedule and the first voucher.
    emptyLines(3);
    printRow(1);
    splitWideRow(kWorksheetHeadingRow, kWorksheetHeadingSplit);
    printRows(3, 38);
    splitWideRow(kScheduleHeadingRow, kScheduleHeadingSplit);
    printRows(40, 48);
    wideRow(kWorksheetFooterRow);
    emptyLines(3);
    printVoucher(1);
    formFeed();
    // Page 2: the other three vouchers.
    for (int k = 2; k <= kVoucherCount; ++k) {
      emptyLines(3);
      printVoucher(k);
    }
    formFeed();
  }

 private:
  // The row's first columns, up to the address.
  std::string_view addressLead(int n) const {
    return std::string_view(row(n)).substr(0, kAddressColumn - 1);
  }

  void printVoucher(int k) {
    const SharedState& s = state();
    printRows(50, 56);
    print(row(kDueDateRow));
    printLine(kDueDateText[static_cast<std::size_t>(k - 1)]);
    printRows(58, 62);
    // The amount line in place of row 63: the payment in columns 3 to 12,
    // the names and the taxpayer's number between the rules.
    print(" $");
    printAmount(amount(kFirstVoucherAmount + k - 1));
    moveToColumn(kNamesRuleColumn);
    print(columnRule());
    print("  ");
    print(s.returnNames);
    moveToColumn(kNumberRuleColumn);
    print(columnRule());
    print(" ");
    printLine(s.taxpayerSsn);
    printRow(64);
    print(addressLead(kStreetRow));
    print(address_.line1);
    moveToColumn(kNumberRuleColumn);
    printLine(std::string_view(row(kStreetRow)).substr(kNumberRuleColumn - 1));
    printRow(66);
    print(addressLead(kCityRow));
    print(address_.line2);
    moveToColumn(kNumberRuleColumn);
    print(columnRule());
    print(" ");
    if (s.filingStatus == kMarriedFilingJointly) print(s.spouseSsn);
    endLine();
    printRows(68, 70);
    wideRow(kVoucherFooterRow);
  }

  ClientAddress address_;
  bool found_ = false;
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::EstimatedTax>(qz::kEstimatedTax, argc, argv);
}
