/*
 * Drives a form module from start-up to print and supplies the helpers its print step uses.
 * runFormSteps fixes the order of the run, with the start-up before the find or after the read as
 * the form's info says. startUp opens the device and fills the form text and column rule, on which
 * the row helpers depend, while setAmounts holds the values that amount hands out. The printing
 * helpers all write to the module's one output channel, so their calls must follow the page from
 * left to right and top to bottom.
 */
#include "frame/form_page.h"

#include <algorithm>
#include <string>
#include <utility>

#include "errors/run_time_error.h"
#include "frame/amount_format.h"
#include "platform/check.h"
#include "platform/output_device.h"
#include "qzlib/qzlib.h"

namespace qz {
namespace {
// Amounts sit in cells of ten columns, the width of the standard and the
// negative pattern.
constexpr std::size_t kAmountCellWidth = 10;
}  // namespace

void FormPage::setAmounts(const RecordBytes& record, const FieldSpec& field) {
  // Replaces the whole set, so amounts from an earlier record do not linger.
  amounts_ = unpackAmounts(record, field, info_.zeroBelowCent);
}

void FormPage::setAmounts(std::vector<double> amounts) {
  amounts_ = std::move(amounts);
  // Slot 0 must exist even when there are no amounts, because amountCount is the size less one:
  // four elements hold amounts 1 to 3, one element holds none.
  if (amounts_.empty()) amounts_.push_back(0.0);
}

double FormPage::amount(int k) const {
  if (k < 1 || k > amountCount())
    programmingError(std::string(info_.module.identity.name) + ": no amount " + std::to_string(k) +
                     " (the form has " + std::to_string(amountCount()) + ")");
  return amounts_[static_cast<std::size_t>(k)];
}

std::string FormPage::markedRow(int n, int column, char mark) const {
  // Works on a copy so that the mark does not show when the row is printed again; editableRow is
  // the way to change the row itself.
  std::string marked = row(n);
  if (column < 1 || static_cast<std::size_t>(column) > marked.size())
    programmingError("form text row " + std::to_string(n) + " has no column " +
                     std::to_string(column));
  marked[static_cast<std::size_t>(column - 1)] = mark;
  return marked;
}

void FormPage::printRow(int n) { printLine(row(n)); }

void FormPage::printRows(int first, int last) {
  for (int n = first; n <= last; ++n) printRow(n);
}

void FormPage::amountAfterRow(int n, double value, LineEnd lineEnd) {
  print(row(n));
  printAmount(value, lineEnd);
}

void FormPage::amountInCell(int n, int column, double value) { amountInCell(row(n), column, value); }

void FormPage::amountInCell(const std::string& rowText, int column, double value) {
  // Columns count from 1 and string positions from 0. For column 31 the cell covers positions 30
  // to 39: the first 30 characters are printed, then the amount, then the row from position 40.
  const std::size_t cellStart = static_cast<std::size_t>(column - 1);
  const std::size_t cellEnd = cellStart + kAmountCellWidth;
  std::string_view text = rowText;
  print(text.substr(0, std::min(cellStart, text.size())));
  printAmount(value);
  // The min keeps a row that ends before or inside the cell from making substr throw; nothing then
  // follows the amount. Text after the cell keeps its column only when the amount prints ten
  // characters wide.
  print(text.substr(std::min(cellEnd, text.size())));
  endLine();
}

void FormPage::amountThenRules(int n, double value, std::string_view gap) {
  print(row(n));
  printAmount(value);
  print(columnRule_);
  print(gap);
  print(columnRule_);
  endLine();
}

void FormPage::nameLine(std::string_view name, int nameColumn, int ruleColumn,
                        std::string_view gap, std::string_view number) {
  // Uses the rule taken at start-up, which is empty for a form that declares none.
  nameLine(name, nameColumn, columnRule_, ruleColumn, gap, number);
}

void FormPage::nameLine(std::string_view name, int nameColumn, std::string_view rule,
                        int ruleColumn, std::string_view gap, std::string_view number) {
  moveToColumn(nameColumn);
  print(name);
  moveToColumn(ruleColumn);
  print(rule);
  print(gap);
  print(number);
  endLine();
}

void FormPage::pauseOnScreen() {
  if (state().outputDevice != kScreenDevice) return;
  // Flushed first, so that the user sees everything printed so far while the display is held.
  output().flush();
  screenPause(state());
}

void FormPage::wideRow(int n, LineEnd lineEnd) { printWideLine(row(n), lineEnd); }

void FormPage::splitWideRow(int n, std::size_t split) {
  const std::string_view text = row(n);
  // split may equal the row's length, which leaves the wide part empty, but must not exceed it:
  // substr throws beyond the end.
  print(text.substr(0, split));
  printWideLine(text.substr(split));
}

void FormPage::print(std::string_view text) { output().print(text); }

void FormPage::printLine(std::string_view text) {
  output().print(text);
  output().endLine();
}

void FormPage::endLine() { output().endLine(); }

void FormPage::emptyLines(int count) {
  for (int i = 0; i < count; ++i) output().endLine();
}

void FormPage::moveToColumn(int column) { output().moveToColumn(column); }

void FormPage::formFeed() { output().formFeed(); }

void FormPage::printAmount(double value, LineEnd lineEnd) {
  output().print(formatAmount(value, state().amountPattern, module_.negativePattern(),
                              info_.narrowAmounts));
  if (lineEnd == LineEnd::yes) output().endLine();
}

void FormPage::printWideLine(std::string_view text, LineEnd lineEnd) {
  // The text goes out without a line end of its own; inWidePrint adds it after switching wide
  // print off.
  inWidePrint([&] { print(text); }, lineEnd);
}

FormPage::PatternScope::PatternScope(FormPage& page, std::string_view pattern) : page_(page) {
  page_.module_.setAmountPattern(pattern);
}

// Puts back the module's standard pattern, not the one in force when the scope began, so the end
// of an inner scope would also end the effect of an outer one.
FormPage::PatternScope::~PatternScope() { page_.module_.restoreStandardPattern(); }

void FormPage::startUp() {
  Module& m = module_;
  // Kept because setAmountPatterns replaces the shared pattern along with setting the negative
  // one; a form that prints with the pattern it was given gets it back two lines on.
  const std::string givenPattern = m.state().amountPattern;
  m.setAmountPatterns();
  if (!info_.setsAmountPattern) m.state().amountPattern = givenPattern;
  m.copyPrinterCodes();
  if (info_.outputOpening == OutputOpening::afterRead) m.closeAllFiles();
  m.openOutput(info_.lineWidth);
  // Silent mode counts only for forms that declare it. The device has been opened by now either
  // way; only the form text and its rule are left out.
  const bool printing = !(info_.silentModeSkipsPrinting && m.silentMode());
  if (info_.formText && printing) {
    text_ = loadFormText(info_.formText(), info_.honoursPlainCharacterMode && m.plainCharacterMode());
    const ColumnRuleSource& rule = info_.columnRule;
    // Row 0 leaves the rule empty. Otherwise column 3 with length 4 takes positions 2 to 5 of the
    // row, and length 0 takes the row whole.
    if (rule.row > 0) {
      const std::string& source = row(rule.row);
      columnRule_ = rule.length == 0
                        ? source
                        : source.substr(static_cast<std::size_t>(rule.column - 1),
                                        static_cast<std::size_t>(rule.length));
    }
  }
  if (info_.instanceCounting == InstanceCounting::lastInstanceNumber ||
      info_.instanceCounting == InstanceCounting::lastInstanceNumberOnceRead) {
    m.state().entryIndex = 1;
    m.state().instanceCount = 1;
  }
}

namespace {

// A three-digit field: always within the 16-bit range.
std::int16_t instanceCountOf(const FormEntries& entries) {
  return static_cast<std::int16_t>(entries.instanceNumber);
}

// The frame's part of instanceCount and entryIndex once the entries are
// found, before the read.
void countBeforeRead(const FormInfo& info, const FormEntries& entries, SharedState& state) {
  switch (info.instanceCounting) {
    case InstanceCounting::untouched:
      break;
    case InstanceCounting::lastInstanceNumber:
      // Without an entry the values set at start-up stand.
      if (!entries.found) break;
      state.entryIndex = 1;
      state.instanceCount = instanceCountOf(entries);
      break;
    case InstanceCounting::lastInstanceNumberOnceRead:
      // Only the index is settled here; runFormSteps sets instanceCount after the read has
      // returned.
      if (entries.found) state.entryIndex = 1;
      break;
    case InstanceCounting::instanceCountOnly:
      state.instanceCount = entries.found ? instanceCountOf(entries) : std::int16_t{0};
      break;
  }
}

}  // namespace

void runFormSteps(FormPage& page) {
  const FormInfo& info = page.info_;
  Module& m = page.module_;
  // Comes before anything that can fail, so the marker is set even when the device does not open.
  if (info.tipModuleMarker) m.state().tipModuleMarker = *info.tipModuleMarker;
  if (info.outputOpening == OutputOpening::atStartUp) page.startUp();
  page.beforeFind();

  FormEntries entries;
  // A form without a code skips the search and the test for missing entries as well, and its read
  // step gets the default FormEntries.
  if (!info.formCode.empty()) {
    entries = info.directorySearch == DirectorySearch::scanAll ? m.scanFormEntries(info.formCode)
                                                               : m.findFormEntries(info.formCode);
    if (!entries.found && !info.runsWithoutEntries) return;
    // A limit of 4 lets 4 matches through and throws at the fifth, before the read step could fill
    // the module's tables. The error leaves this function for the module's run.
    if (info.maxEntries > 0 && entries.matches.size() > static_cast<std::size_t>(info.maxEntries))
      throw RunTimeError(err::kSubscriptOutOfRange,
                         "more than " + std::to_string(info.maxEntries) + " \"" +
                             std::string(info.formCode) + "\" entries in the directory");
    countBeforeRead(info, entries, m.state());
  }
  page.read(entries);
  if (entries.found && info.instanceCounting == InstanceCounting::lastInstanceNumberOnceRead)
    m.state().instanceCount = instanceCountOf(entries);

  // The late start-up closes all files before it opens the device, so it has to wait until the
  // read step is done with them.
  if (info.outputOpening == OutputOpening::afterRead) page.startUp();
  // Tested after the read and the start-up, so a silent run still leaves their results in the
  // shared state.
  if (info.silentModeSkipsPrinting && m.silentMode()) return;
  page.printForm();
}

}  // namespace qz
