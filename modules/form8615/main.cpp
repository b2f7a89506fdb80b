// QZP8615: Form 8615, tax for children under 14 with investment income, one
// page from the "C14" record's 20 amounts and the parent's data. The return
// is the child's: the taxpayer's name and number head the form, the
// parent's come from the record.

#include "modules/form8615/form_info.h"

#include <array>
#include <string>
#include <string_view>

#include "frame/amount_format.h"
#include "frame/digit_field.h"
#include "frame/module_run.h"
#include "modules/form8615/form_text.h"
#include "modules/form8615/layout.h"

namespace qz {
namespace {

constexpr int kNameColumn = 3;
constexpr int kNumberRuleColumn = 58;
constexpr int kExemptionsRow = 18;
constexpr int kFooterRow = 84;
constexpr std::string_view kDecimalPattern = "###,###.##";  // the ratio of line 12b
constexpr std::string_view kExemptionPattern = "###";

// The box cell of each filing-status code 1 to 5 (row, column from 1).
struct BoxCell {
  int row;
  int column;
};
constexpr BoxCell kStatusBoxes[] = {
    {13, 7},   // 1 Single
    {15, 7},   // 2 Married filing jointly
    {13, 34},  // 3 Married filing separately
    {15, 34},  // 4 Head of household
    {15, 61},  // 5 Qualifying widow(er)
};

// The record's thirteen texts, each cut to its significant length through
// the library's trimmedLength, as the main module expects: the state handed
// back holds the last of them in fieldText and fieldLength. Seven are not
// printed.
struct RecordTexts {
  std::string reserved160;
  std::string parentName;
  std::string parentSsn;
  std::string parentFilingStatus;
  std::string reserved208;
  std::string parentExemptions;
  std::array<std::string, 7> flags;
};

RecordTexts trimmedTexts(SharedState& state, const RecordBytes& record) {
  auto text = [&](const FieldSpec& field) { return trimmedField(state, record, field); };
  RecordTexts texts{text(kForm8615Layout.field("reserved160")),
                    text(kForm8615Layout.field("parentName")),
                    text(kForm8615Layout.field("parentSsn")),
                    text(kForm8615Layout.field("parentFilingStatus")),
                    text(kForm8615Layout.field("reserved208")),
                    text(kForm8615Layout.field("parentExemptions")),
                    {}};
  const FieldSpec& flags = kForm8615Layout.field("flag");
  for (int k = 1; k <= flags.count; ++k) {
    const FieldSpec one{flags.name, flags.offsetOf(k), flags.width, flags.kind};
    texts.flags[static_cast<std::size_t>(k - 1)] = trimmedField(state, record, one);
  }
  return texts;
}

// The number of exemptions in "###". The pattern prints no sign; a count
// read as negative keeps its minus before the digits rather than pass for a
// positive one (the two-character field leaves room for it).
std::string exemptionText(int count) {
  std::string text = formatWithPattern(count, kExemptionPattern);
  if (count < 0) {
    std::size_t digits = text.find_first_not_of(' ');
    if (digits > 0 && digits != std::string::npos)
      text[digits - 1] = '-';
    else
      text = "-" + text;
  }
  return text;
}

class Form8615 : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries& entries) override {
    RecordBytes record = readReturnRecord(entries.dataRecord);
    setAmounts(record, kForm8615Layout.field("amount"));
    texts_ = trimmedTexts(state(), record);
  }

  void printForm() override {
    const SharedState& s = state();
    emptyLines(5);
    printRows(1, 6);
    nameLine(s.taxpayerName, kNameColumn, kNumberRuleColumn, " ", s.taxpayerSsn);
    printRows(8, 9);
    nameLine(texts_.parentName, kNameColumn, kNumberRuleColumn, " ", texts_.parentSsn);
    markFilingStatus();
    printRows(10, 17);
    print(row(kExemptionsRow));
    print(exemptionText(readDigitField(texts_.parentExemptions)));
    print(columnRule());
    endLine();
    printRows(19, 23);
    amountAfterRow(24, amount(1));
    printRow(25);
    amountAfterRow(26, amount(2));
    printRow(27);
    amountAfterRow(28, amount(3));
    printRow(29);
    amountAfterRow(30, amount(4));
    amountAfterRow(31, amount(5));
    printRows(32, 35);
    amountAfterRow(36, amount(6));
    printRows(37, 38);
    amountAfterRow(39, amount(7));
    amountAfterRow(40, amount(8));
    printRow(41);
    amountAfterRow(42, amount(9));
    printRow(46);
    amountAfterRow(47, amount(10));
    printRows(51, 52);
    amountAfterRow(53, amount(11));
    amountThenRules(55, amount(12), "   ");
    printRows(56, 57);
    {
      PatternScope ratio(*this, kDecimalPattern);
      amountAfterRow(58, amount(13));
    }
    amountAfterRow(59, amount(14));
    printRows(60, 64);
    amountThenRules(65, amount(15), "   ");
    printRows(66, 67);
    amountAfterRow(68, amount(16));
    amountAfterRow(72, amount(17));
    printRows(73, 74);
    amountAfterRow(75, amount(18));
    printRows(79, 81);
    amountAfterRow(82, amount(19));
    printRow(83);
    wideRow(kFooterRow);
    formFeed();
  }

 private:
  // A code outside 0 to 6 is no filing status and has no place among the
  // marks: it marks no box.
  void markFilingStatus() {
    int code = readDigitField(texts_.parentFilingStatus);
    if (code >= 0 && code < static_cast<int>(statusMarks_.size()))
      statusMarks_[static_cast<std::size_t>(code)] = 'X';
    for (int k = 1; k <= 5; ++k) {
      const BoxCell& cell = kStatusBoxes[k - 1];
      editableRow(cell.row)[static_cast<std::size_t>(cell.column - 1)] =
          statusMarks_[static_cast<std::size_t>(k)];
    }
  }

  RecordTexts texts_;
  // Places 0 to 6, one per filing-status code; 0 and 6 have no box.
  std::array<char, 7> statusMarks_{' ', ' ', ' ', ' ', ' ', ' ', ' '};
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::Form8615>(qz::kForm8615, argc, argv);
}
