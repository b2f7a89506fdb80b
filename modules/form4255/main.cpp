// QZP4255: Form 4255, recapture of investment credit: one page per four
// properties, in the columns A to D, each page with the totals of the last
// record loaded. The "RIC" entries each name a return data record of two
// properties; every record is loaded before the first page. On the screen
// the page pauses four times.
//
// The tables have room for 61 property columns and 51 directory entries: a
// directory that names more is damaged and reported (error 9) before
// anything is printed, never printed with properties left out.

#include "modules/form4255/form_info.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "errors/run_time_error.h"
#include "frame/client_files.h"
#include "frame/module_run.h"
#include "modules/form4255/form_text.h"
#include "modules/form4255/layout.h"
#include "platform/check.h"

namespace qz {
namespace {

constexpr int kFormNumber = 37;

constexpr std::string_view kPercentPattern = "  ###.## %";
constexpr std::string_view kYearsPattern = " ### yrs. ";
constexpr std::string_view kDateMask = "MM/DD/YY";

// The tables: up to 50 properties and 11 spare columns; column 0 and the
// directory entry 0 are never used.
constexpr int kMaxProperties = 50;
constexpr int kSpareColumns = 11;
constexpr int kLastPropertyColumn = kMaxProperties + kSpareColumns;  // 61
constexpr int kAmountRows = 17;  // rows 1 to 13 are loaded
constexpr int kTextRows = 6;     // rows 1 to 4 are loaded
constexpr int kTotals = 11;      // totals 1 to 5 are loaded
constexpr int kLoadedAmountRows = 13;
constexpr int kPropertiesPerPage = 4;

// Text rows of a property.
constexpr int kKindOfProperty = 1;
constexpr int kDatePlacedInService = 2;
constexpr int kDateCeasedToQualify = 3;
constexpr int kMark = 4;

// Columns of the page (from 1): the four property cells start after the
// rules at 36, 47, 58 and 69; the single total cell after the rule at 69.
constexpr int kPropertyCaptionWidth = 36;
constexpr int kTotalCaptionWidth = 69;
constexpr int kKindCaptionWidth = 12;
constexpr int kCellRuleColumns[] = {47, 58, 69};
constexpr int kCellWidth = 11;  // ten columns of value and the rule after them
constexpr int kNameRuleColumn = 49;
constexpr int kFooterRow = 64;
constexpr int kKindRows[] = {13, 15, 17, 19};

struct Property {
  std::array<double, kAmountRows + 1> amounts{};
  std::array<std::string, kTextRows + 1> texts;
};

class Form4255 : public FormPage {
 public:
  using FormPage::FormPage;

  // Set on the way to the directory, found or not.
  void beforeFind() override { state().formNumber = kFormNumber; }

  void read(const FormEntries& entries) override {
    findProperties(entries);
    loadRecords();
  }

  void printForm() override {
    for (int first = 1; first <= propertyCount_; first += kPropertiesPerPage)
      printRecaptureForm(first);
  }

 private:
  // The "RIC" entries in the order of the chain; the frame has kept them
  // within the table.
  void findProperties(const FormEntries& entries) {
    int n = 0;
    for (const DirectoryMatch& match : entries.matches) {
      ++n;
      propertyCount_ = match.instanceNumber;
      recaptureRecords_[static_cast<std::size_t>(n)] = match.dataRecord;
    }
  }

  // Two properties per record, the second half loaded even when the count
  // is odd. A chain shorter than the count leaves record number 0 for the
  // missing entries, whose read fails. The column check comes where the
  // second half would be stored, so that a short chain or a bad record is
  // reported as itself first.
  void loadRecords() {
    int n = 0;
    for (int k = 1; k <= propertyCount_; k += 2) {
      ++n;
      RecordBytes record = readReturnRecord(recaptureRecords_[static_cast<std::size_t>(n)]);
      loadHalf(record, kRecaptureHalves[0], k);
      if (k + 1 > kLastPropertyColumn)
        throw RunTimeError(err::kSubscriptOutOfRange,
                           std::to_string(propertyCount_) + " properties: the tables hold " +
                               std::to_string(kLastPropertyColumn - 1));
      loadHalf(record, kRecaptureHalves[1], k + 1);
    }
  }

  // Amount rows 1 to 13, text rows 1 to 4 (each cut through trimmedLength,
  // in that order) and the five totals, which replace those loaded before.
  void loadHalf(const RecordBytes& record, const RecaptureHalfFields& half, int column) {
    Property& p = properties_[static_cast<std::size_t>(column)];
    std::vector<double> amounts = unpackAmounts(record, half.amounts, true);
    for (int r = 1; r <= kLoadedAmountRows; ++r)
      p.amounts[static_cast<std::size_t>(r)] = amounts[static_cast<std::size_t>(r)];
    p.texts[kKindOfProperty] = trimmedField(state(), record, half.kindOfProperty);
    p.texts[kDatePlacedInService] = trimmedField(state(), record, half.datePlacedInService);
    p.texts[kDateCeasedToQualify] = trimmedField(state(), record, half.dateCeasedToQualify);
    p.texts[kMark] = trimmedField(state(), record, half.mark);
    std::vector<double> totals = unpackAmounts(record, half.totals, true);
    for (int t = 1; t <= half.totals.count; ++t)
      totals_[static_cast<std::size_t>(t)] = totals[static_cast<std::size_t>(t)];
  }

  // Property k of the tables; the load keeps every page within them.
  const Property& property(int k) const {
    if (k < 0 || k > kLastPropertyColumn)
      programmingError("QZP4255: no property column " + std::to_string(k));
    return properties_[static_cast<std::size_t>(k)];
  }

  static bool isDate(const std::string& text) { return !text.empty() && text != kDateMask; }

  void kindOfPropertyRow(int n, int k) {
    print(std::string_view(row(n)).substr(0, kKindCaptionWidth));
    print(property(k).texts[kKindOfProperty]);
    endLine();
  }

  void printPropertyRow(int r, std::string_view pattern, int amountRow, int first) {
    PatternScope scope(*this, pattern);
    print(std::string_view(row(r)).substr(0, kPropertyCaptionWidth));
    for (int i = 0; i < kPropertiesPerPage; ++i) {
      printAmount(property(first + i).amounts[static_cast<std::size_t>(amountRow)]);
      if (i + 1 < kPropertiesPerPage) print(columnRule());
    }
    endLine();
    printRow(r + 1);
  }

  void printDateRow(int r, int textRow, int first) {
    const std::string_view caption = row(r);
    print(caption.substr(0, kPropertyCaptionWidth));
    for (int i = 0; i < kPropertiesPerPage; ++i) {
      const std::string& date = property(first + i).texts[static_cast<std::size_t>(textRow)];
      const bool last = i + 1 == kPropertiesPerPage;
      if (isDate(date)) {
        print(" ");
        print(date);
        if (!last) {
          moveToColumn(kCellRuleColumns[i]);
          print(columnRule());
        }
      } else if (!last) {
        print(caption.substr(static_cast<std::size_t>(kPropertyCaptionWidth + i * kCellWidth),
                             kCellWidth));
      }
    }
    endLine();
    printRow(r + 1);
  }

  void printTotalRow(int r, int total) {
    print(std::string_view(row(r)).substr(0, kTotalCaptionWidth));
    printAmount(totals_[static_cast<std::size_t>(total)], LineEnd::yes);
    printRow(r + 1);
  }

  void printRecaptureForm(int k) {
    const SharedState& s = state();
    const std::string& amounts = module().standardPattern();
    emptyLines(3);
    printRows(1, 6);
    nameLine(s.returnNames, 1, kNameRuleColumn, " ", s.taxpayerSsn);
    printRows(8, 12);
    for (int i = 0; i < kPropertiesPerPage; ++i) {
      kindOfPropertyRow(kKindRows[i], k + i);
      if (i + 1 < kPropertiesPerPage) printRow(kKindRows[i] + 1);
    }
    pauseOnScreen();
    printRows(20, 24);
    printPropertyRow(25, kPercentPattern, 1, k);     // line 1
    printDateRow(27, kDatePlacedInService, k);        // line 2
    printPropertyRow(29, amounts, 2, k);      // line 3
    printPropertyRow(31, kYearsPattern, 3, k);        // line 4
    printPropertyRow(33, kPercentPattern, 4, k);      // line 5
    printPropertyRow(35, amounts, 5, k);      // line 6
    printPropertyRow(37, amounts, 6, k);      // line 7
    printRow(39);
    pauseOnScreen();
    printDateRow(40, kDateCeasedToQualify, k);        // line 8
    printPropertyRow(42, kYearsPattern, 7, k);        // line 9
    printRow(44);
    printPropertyRow(45, kPercentPattern, 8, k);      // line 10
    printPropertyRow(47, amounts, 9, k);      // line 11
    printTotalRow(49, 1);                             // line 12
    printRow(51);
    pauseOnScreen();
    printTotalRow(52, 2);                             // line 13
    printTotalRow(54, 3);                             // line 14
    printRows(56, 58);
    printTotalRow(59, 4);                             // line 15
    printRow(61);
    printTotalRow(62, 5);                             // line 16
    wideRow(kFooterRow, LineEnd::no);
    pauseOnScreen();
    formFeed();
  }

  int propertyCount_ = 0;
  std::array<Property, kLastPropertyColumn + 1> properties_{};
  std::array<double, kTotals + 1> totals_{};
  std::array<int, kForm4255LastEntry + 1> recaptureRecords_{};
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form4255>(qz::kForm4255, argc, argv);
}
