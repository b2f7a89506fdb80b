// QZP8615: Form 8615, tax for children under 14 with investment income.
//
// Start-up (the amount patterns, the printer texts, the output device opened
// with a width of 140, the form text, the column rule), find the "C14" entry,
// read its record's 20 amounts and the parent's data, print the page in
// every run mode, exit. The return is the child's: the taxpayer's name and
// number head the form, the parent's come from the record.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "frame/amount_format.h"
#include "frame/client_files.h"
#include "frame/digit_field.h"
#include "frame/module.h"
#include "modules/form8615/form_text.h"
#include "modules/form8615/layout.h"

namespace qz {
namespace {

constexpr int kLineWidth = 140;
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

// The record's thirteen texts, each cut to its significant length.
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

struct Form8615 {
  Module& m;
  FormText text;  // the filing-status marks are filled in place
  std::string columnRule;
  std::vector<double> amount;     // 1 to 20; entry 0 stays 0
  RecordTexts texts;
  // Places 0 to 6, one per filing-status code; 0 and 6 have no box.
  std::array<char, 7> statusMarks{' ', ' ', ' ', ' ', ' ', ' ', ' '};

  std::string& row(int n) { return text.line(n); }
  double a(int k) const { return amount[static_cast<std::size_t>(k)]; }

  void printRows(int first, int last) {
    for (int n = first; n <= last; ++n) m.printLine(row(n));
  }

  // Columns 70 to 79: the 69-character row whole, then the amount.
  void rightColumn(int n, double value) {
    m.print(row(n));
    m.printAmount(value, true);
  }

  // Columns 55 to 64 after the 54-character row, then the rules that close
  // the empty line-number box in columns 65 to 69.
  void middleColumn(int n, double value) {
    m.print(row(n));
    m.printAmount(value);
    m.print(columnRule);
    m.print("   ");
    m.print(columnRule);
    m.endLine();
  }

  // A name at column 3 and, past the rule at column 58, its number.
  void nameLine(const std::string& name, const std::string& number) {
    m.printNameLine(name, 3, columnRule, 58, " ", number);
  }

  // A code outside 0 to 6 is no filing status and has no place among the
  // marks: it marks no box.
  void markFilingStatus() {
    int code = readDigitField(texts.parentFilingStatus);
    if (code >= 0 && code < static_cast<int>(statusMarks.size()))
      statusMarks[static_cast<std::size_t>(code)] = 'X';
    for (int k = 1; k <= 5; ++k) {
      const BoxCell& cell = kStatusBoxes[k - 1];
      row(cell.row)[static_cast<std::size_t>(cell.column - 1)] = statusMarks[static_cast<std::size_t>(k)];
    }
  }

  void printPage() {
    const SharedState& s = m.state();
    m.emptyLines(5);
    printRows(1, 6);
    nameLine(s.taxpayerName, s.taxpayerSsn);
    printRows(8, 9);
    nameLine(texts.parentName, texts.parentSsn);
    markFilingStatus();
    printRows(10, 17);
    m.print(row(18));
    m.print(exemptionText(readDigitField(texts.parentExemptions)));
    m.print(columnRule);
    m.endLine();
    printRows(19, 23);
    rightColumn(24, a(1));
    m.printLine(row(25));
    rightColumn(26, a(2));
    m.printLine(row(27));
    rightColumn(28, a(3));
    m.printLine(row(29));
    rightColumn(30, a(4));
    rightColumn(31, a(5));
    printRows(32, 35);
    rightColumn(36, a(6));
    printRows(37, 38);
    rightColumn(39, a(7));
    rightColumn(40, a(8));
    m.printLine(row(41));
    rightColumn(42, a(9));
    m.printLine(row(46));
    rightColumn(47, a(10));
    printRows(51, 52);
    rightColumn(53, a(11));
    middleColumn(55, a(12));
    printRows(56, 57);
    m.setAmountPattern(kDecimalPattern);
    rightColumn(58, a(13));
    m.restoreStandardPattern();
    rightColumn(59, a(14));
    printRows(60, 64);
    middleColumn(65, a(15));
    printRows(66, 67);
    rightColumn(68, a(16));
    rightColumn(72, a(17));
    printRows(73, 74);
    rightColumn(75, a(18));
    printRows(79, 81);
    rightColumn(82, a(19));
    m.printLine(row(83));
    m.printWideLine(row(84));
    m.formFeed();
  }
};

void form8615(Module& m) {
  m.setAmountPatterns();
  m.copyPrinterTexts();
  m.openOutput(kLineWidth);
  Form8615 form{m, m.loadFormText(form8615Text(), m.plainCharacterMode()), {}, {}, {}};
  form.columnRule = form.row(7);

  FormEntries entries = m.findFormEntries(kForm8615Layout.formCode);
  if (!entries.found) return;
  RecordBytes record = m.readReturnRecord(entries.dataRecord);
  form.amount = unpackAmounts(record, kForm8615Layout.field("amount"), true);
  form.texts = trimmedTexts(m.state(), record);

  // Printed in every run mode: silent mode does not apply to this form.
  form.printPage();
}

}  // namespace
}  // namespace qz

int main() { return qz::runModule({.name = "QZP8615"}, qz::form8615); }
