// QZP1040Z: Form 1040EZ, one page: the nine amounts from the shared
// returnLineValues, the name and number from the shared state, the address
// and the campaign fund answer from the client record; the dependents
// record is read and trimmed too, and nothing of it printed.

#include "modules/form1040ez/form_info.h"

#include <string>
#include <string_view>

#include "frame/module_run.h"
#include "modules/form1040ez/form_text.h"

namespace qz {
namespace {

constexpr int kAddressColumn = 9;      // the name, street and city lines
constexpr int kNumberColumn = 58;      // "Your SSN" and the number below it
constexpr int kYesBoxColumn = 73;      // campaign fund, row 14
constexpr int kNoBoxColumn = 77;
constexpr int kDependentBoxColumn = 14;  // line 4's boxes, rows 32 and 34
constexpr int kOweCaptionColumn = 9;   // row 55 from here goes one line lower
constexpr std::size_t kSignatureMargin = 9;  // rows 60 to 62: this much before the wide print
constexpr int kFooterRow = 73;

class Form1040ez : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries&) override {
    SharedState& s = state();
    const RecordBytes client = readReturnRecord(kClientRecordNumber);
    address_ = clientAddress(s, client);
    campaignFundAnswer_ = trimmedField(s, client, kClientRecordLayout.field("campaignFund"));
    // Every field of the dependents record goes through trimmedLength, as
    // the main module expects: the state handed back holds the last one in
    // fieldText and fieldLength. Nothing of it is printed.
    const RecordBytes dependents = readReturnRecord(kDependentsRecordNumber);
    for (const FieldSpec& field : kDependentsLayout.fields) trimmedField(s, dependents, field);
  }

  void printForm() override {
    const SharedState& s = state();
    emptyLines(3);
    printLine(kHeadingLine1);
    printLine(kHeadingLine2);
    emphasised(kHeadingFormName);
    print(kHeadingCaption);
    emphasised(kHeadingYear);
    printWideLine(kHeadingOmbNumber);
    printRows(4, 6);
    printLine(" ");
    addressLine(s.taxpayerName, "Your SSN");
    addressLine(address_.line1, s.taxpayerSsn);
    moveToColumn(kAddressColumn);
    printLine(address_.line2);
    printLine(" ");
    printRows(10, 13);
    printLine(markedRow(14, campaignFundAnswer_ == "Y" ? kYesBoxColumn : kNoBoxColumn, 'X'));
    printRow(15);
    moveToColumn(kAddressColumn);
    wideRow(16);
    printRows(17, 19);
    amountAfterRow(20, lineValue(1));  // line 1, wages
    printRows(21, 23);
    amountAfterRow(24, lineValue(202));  // line 2, taxable interest
    printRows(25, 27);
    amountAfterRow(28, lineValue(38));  // line 3, adjusted gross income
    printRows(29, 31);
    const bool claimed = s.claimedAsDependent == "Y";
    printLine(markedRow(32, kDependentBoxColumn, claimed ? 'X' : ' '));
    printRow(33);
    printLine(markedRow(34, kDependentBoxColumn, claimed ? ' ' : 'X'));
    amountAfterRow(35, lineValue(46));  // line 4, deduction and exemption
    printRows(36, 38);
    amountAfterRow(39, lineValue(51));  // line 5, taxable income
    printRows(40, 42);
    amountAfterRow(43, lineValue(105));  // line 6, tax withheld
    printRows(44, 48);
    amountAfterRow(49, lineValue(55));  // line 7, tax
    printRows(50, 52);
    amountAfterRow(53, lineValue(117));  // line 8, refund
    printRow(54);
    // "Owe" alone, the line 9 caption one line below it.
    const std::string_view oweRow = row(55);
    const std::size_t captionAt = static_cast<std::size_t>(kOweCaptionColumn - 1);
    printLine(oweRow.substr(0, captionAt));
    moveToColumn(kOweCaptionColumn);
    printLine(oweRow.substr(captionAt));
    printRows(56, 57);
    amountAfterRow(58, lineValue(120));  // line 9, amount owed
    printRow(59);
    for (int n = 60; n <= 62; ++n) splitWideRow(n, kSignatureMargin);
    printRows(63, 72);
    wideRow(kFooterRow);
    formFeed();
  }

 private:
  double lineValue(int key) { return state().returnLineValue(key); }

  void emphasised(std::string_view text) {
    print(printerCode(emphasisOn));
    print(text);
    print(printerCode(emphasisOff));
  }

  // `left` from the address column, `right` from the number column, a line end.
  void addressLine(std::string_view left, std::string_view right) {
    moveToColumn(kAddressColumn);
    print(left);
    moveToColumn(kNumberColumn);
    printLine(right);
  }

  ClientAddress address_;
  std::string campaignFundAnswer_;
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form1040ez>(qz::kForm1040ez, argc, argv);
}
