// QZPW2: the client's wage and pension statements ("W2 " entries) as the
// summary listing, or, when QZP1040 asks for it, as the Form 1040 line 22
// attachment (other income and gambling only): the taxpayer's statements,
// the change of owner, the spouse's statements, a form feed at the end.
//
// A directory that names more statements than the tables hold, or whose
// chain of statements comes back to an entry already visited, is damaged:
// error 9 (subscript out of range, what storing past the tables would be),
// reported before anything is printed.

#include "modules/statements/form_info.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "errors/run_time_error.h"
#include "frame/digit_field.h"
#include "frame/field_codec.h"
#include "frame/module_run.h"
#include "frame/owner.h"
#include "modules/statements/form_text.h"
#include "modules/statements/layout.h"

namespace qz {
namespace {

constexpr int kMaxStatements = 41;        // positions 1 to 41
constexpr int kMaxDirectoryEntries = 51;  // statement record numbers kept

constexpr int kNothingPrinted = 99;  // linesOnPage before the first page
constexpr int kPageLines = 80;       // a block must end within these
constexpr int kOwnerChangeLines = 70;
constexpr int kHeadingLines = 10;
constexpr int kOwnerLines = 2;
constexpr int kBlockHeadLines = 2;  // the numbers line and "From: "
constexpr int kBlockTailLines = 3;

constexpr int kCentre = 40;
constexpr int kSummaryTitleColumn = 31;
constexpr int kSummaryRuleColumn = 30;

constexpr std::string_view kAttachmentRequester = "QZP1040";
constexpr int kOtherIncomeType = 8;
constexpr int kGamblingType = 11;

constexpr std::string_view kTaxpayerCode = "T";
constexpr std::string_view kSpouseCode = "S";

struct Statement {
  std::array<double, kStatementAmounts> amounts{};
  std::array<std::string, kStatementTexts> texts;

  const std::string& ownerCode() const { return texts[0]; }
  const std::string& payerName() const { return texts[2]; }
  // The type field read as a number, rounded to a whole one. In a field of
  // two characters only ".d" is not whole, so comparing the rounded number
  // with 8 and 11 is comparing the number itself.
  int type() const { return readDigitField(texts[1]); }
};

// A number as a listing prints it: a blank (or the sign), the digits, a
// blank.
std::string listItem(int n) {
  std::string item(1, n < 0 ? '-' : ' ');
  item += std::to_string(n < 0 ? -static_cast<long>(n) : n);
  item += ' ';
  return item;
}

// The column that centres a text of `length` on the page: 40 minus half the
// length. For an odd length the half column is dropped, taking the right
// neighbour, whose text has its middle character on column 40.
int centredColumn(std::size_t length) {
  return std::max(1, kCentre - static_cast<int>(length / 2));
}

class StatementListing : public FormPage {
 public:
  using FormPage::FormPage;

  void read(const FormEntries& entries) override {
    found_ = entries.found;
    if (!found_) return;
    checkTableBounds(entries);
    statementCount_ = entries.instanceNumber;

    // Record numbers by the order the walk met them; positions past the
    // chain stay 0, which no record has.
    std::array<int, kMaxDirectoryEntries + 1> records{};
    for (std::size_t k = 0; k < entries.matches.size(); ++k)
      records[k + 1] = entries.matches[k].dataRecord;
    for (int p = 1; p <= statementCount_; ++p)
      load(statements_[static_cast<std::size_t>(p)], records[static_cast<std::size_t>(p)]);
    linesOnPage_ = kNothingPrinted;
  }

  void printForm() override {
    if (found_) printListing();
    formFeed();
  }

 private:
  void checkTableBounds(const FormEntries& entries) const {
    std::vector<int> visited;
    for (const DirectoryMatch& match : entries.matches) {
      if (std::find(visited.begin(), visited.end(), match.directoryRecord) != visited.end())
        throw RunTimeError(err::kSubscriptOutOfRange,
                           "the chain of \"W2 \" entries comes back to directory record " +
                               std::to_string(match.directoryRecord));
      visited.push_back(match.directoryRecord);
    }
    if (entries.matches.size() > static_cast<std::size_t>(kMaxDirectoryEntries))
      throw RunTimeError(err::kSubscriptOutOfRange,
                         "the directory has " + std::to_string(entries.matches.size()) +
                             " \"W2 \" entries, more than " +
                             std::to_string(kMaxDirectoryEntries));
    if (entries.instanceNumber > kMaxStatements)
      throw RunTimeError(err::kSubscriptOutOfRange,
                         "the directory names " + std::to_string(entries.instanceNumber) +
                             " statements, more than " + std::to_string(kMaxStatements));
  }

  void load(Statement& statement, int recordNumber) {
    RecordBytes record = readReturnRecord(recordNumber);
    for (int s = 0; s < kStatementAmounts; ++s)
      statement.amounts[static_cast<std::size_t>(s)] =
          readAmount(record, kWageStatementFields[static_cast<std::size_t>(s)]);
    for (int f = 0; f < kStatementTexts; ++f)
      statement.texts[static_cast<std::size_t>(f)] = trimmedField(
          state(), record, kWageStatementFields[static_cast<std::size_t>(kStatementAmounts + f)]);
  }

  bool attachmentMode() { return state().requestingModule == kAttachmentRequester; }

  // The statement at a position the passes have reached; one past the last
  // (the change of owner) has no owner.
  bool isTaxpayers(int position) const {
    return position >= 1 && position <= statementCount_ &&
           statements_[static_cast<std::size_t>(position)].ownerCode() == kTaxpayerCode;
  }

  void printListing() {
    ownerPass(kTaxpayerCode);
    if (linesOnPage_ > kOwnerChangeLines) {
      startListingPage();
    } else if (isJointReturn(state())) {
      ownerLine(state().spouseName);
      linesOnPage_ += kOwnerLines;
    }
    ownerPass(kSpouseCode);
  }

  // The statements of one owner; entryIndex is left one past the last
  // position, as the loop ends.
  void ownerPass(std::string_view ownerCode) {
    SharedState& s = state();
    for (s.entryIndex = 1; s.entryIndex <= statementCount_; ++s.entryIndex) {
      const int p = s.entryIndex;
      if (statements_[static_cast<std::size_t>(p)].ownerCode() != ownerCode) continue;
      if (linesOnPage_ > kPageLines) startListingPage();
      printStatement(p);
    }
  }

  void printStatement(int p) {
    const int type = statements_[static_cast<std::size_t>(p)].type();
    if (attachmentMode() && type != kOtherIncomeType && type != kGamblingType) return;
    if (const StatementBlock* block = statementBlock(type)) printBlock(*block, p);
  }

  void startListingPage() {
    if (linesOnPage_ != kNothingPrinted) formFeed();
    if (attachmentMode())
      attachmentHeading();
    else
      summaryHeading();
    linesOnPage_ = kHeadingLines;
    if (isJointReturn(state())) {
      ownerLine(isTaxpayers(state().entryIndex) ? state().taxpayerName : state().spouseName);
      linesOnPage_ += kOwnerLines;
    }
  }

  void summaryHeading() {
    const SharedState& s = state();
    emptyLines(3);
    centredLine(s.returnNames);
    centredLine(s.taxpayerSsn);
    moveToColumn(kSummaryTitleColumn);
    printLine(kSummaryTitle);
    moveToColumn(kSummaryRuleColumn);
    printLine(kSummaryRule);
    emptyLines(3);
  }

  void attachmentHeading() {
    const SharedState& s = state();
    emptyLines(3);
    printLine(kAttachmentTitle);
    printLine(kAttachmentRule);
    print(s.returnNames);
    print(kAttachmentSsnLabel);
    printLine(s.taxpayerSsn);
    printLine(kAttachmentRule);
    emptyLines(3);
  }

  void centredLine(const std::string& text) {
    moveToColumn(centredColumn(text.size()));
    printLine(text);
  }

  void ownerLine(const std::string& name) {
    print(kOwnerLabel);
    printLine(name);
    printLine(kOwnerRule);
  }

  void printBlock(const StatementBlock& block, int p) {
    const Statement& statement = statements_[static_cast<std::size_t>(p)];
    if (linesOnPage_ + block.roomNeeded > kPageLines) startListingPage();
    print(kStatementNumberLabel);
    print(listItem(p));
    print(kStatementOfLabel);
    print(listItem(statementCount_));
    printLine(block.title);
    print(kPayerLabel);
    printLine(block.payer.empty() ? std::string_view(statement.payerName()) : block.payer);
    if (block.emptyLineAfterPayer) emptyLines(1);
    linesOnPage_ += kBlockHeadLines;

    for (std::size_t first = 0; first < block.lines.size();) {
      std::size_t end = first;
      while (end < block.lines.size() && block.lines[end].group == block.lines[first].group) ++end;
      const auto group = block.lines.subspan(first, end - first);
      if (groupSum(group, statement) != 0.0) {
        for (const AmountLine& line : group) amountLine(line, statement);
        linesOnPage_ += static_cast<int>(group.size());
      }
      first = end;
    }

    emptyLines(3);
    linesOnPage_ += kBlockTailLines;
  }

  // The sum of a group's amounts as doubles, added in slot order.
  static double groupSum(std::span<const AmountLine> group, const Statement& statement) {
    std::vector<int> slots;
    for (const AmountLine& line : group)
      if (line.slot != kTextOnly) slots.push_back(line.slot);
    std::sort(slots.begin(), slots.end());
    double sum = 0.0;
    for (int slot : slots) sum += statement.amounts[static_cast<std::size_t>(slot)];
    return sum;
  }

  void amountLine(const AmountLine& line, const Statement& statement) {
    print(kAmountLineIndent);
    if (line.slot == kTextOnly) {
      printLine(line.label);
      return;
    }
    print(line.label);
    printAmount(statement.amounts[static_cast<std::size_t>(line.slot)], LineEnd::yes);
  }

  bool found_ = false;
  int statementCount_ = 0;
  int linesOnPage_ = kNothingPrinted;
  std::array<Statement, kMaxStatements + 1> statements_;  // [0] unused
};

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  return qz::runForm<qz::StatementListing>(qz::kStatementListing, argc, argv);
}
