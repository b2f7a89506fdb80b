#include "frame/form_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "qzlib/qzlib.h"

namespace qz {
namespace {
// Amounts sit in cells of ten columns, the width of the standard and the
// negative pattern.
constexpr std::size_t kAmountCellWidth = 10;
}  // namespace

FormPage::FormPage(Module& module, const FormInfo& info) : module_(module), info_(info) {
  module_.setNarrowAmounts(info.narrowAmounts);
}

void FormPage::setAmounts(const RecordBytes& record, const FieldSpec& field) {
  amounts_ = unpackAmounts(record, field, info_.centRule);
}

void FormPage::setAmounts(std::vector<double> amounts) {
  amounts_ = std::move(amounts);
  if (amounts_.empty()) amounts_.push_back(0.0);
}

double FormPage::amount(int k) const {
  if (k < 1 || k > amountCount()) {
    std::fprintf(stderr, "%.*s: no amount %d (the form has %d)\n",
                 static_cast<int>(info_.module.identity.name.size()), info_.module.identity.name.data(), k,
                 amountCount());
    std::abort();
  }
  return amounts_[static_cast<std::size_t>(k)];
}

std::string FormPage::markedRow(int n, int column, char mark) const {
  std::string marked = row(n);
  if (column < 1 || static_cast<std::size_t>(column) > marked.size()) {
    std::fprintf(stderr, "form text line %d has no column %d\n", n, column);
    std::abort();
  }
  marked[static_cast<std::size_t>(column - 1)] = mark;
  return marked;
}

void FormPage::printRow(int n) { module_.printLine(row(n)); }

void FormPage::printRows(int first, int last) {
  for (int n = first; n <= last; ++n) printRow(n);
}

void FormPage::amountAfterRow(int n, double value, LineEnd lineEnd) {
  print(row(n));
  printAmount(value, lineEnd);
}

void FormPage::amountInCell(int n, int column, double value) { amountInCell(row(n), column, value); }

void FormPage::amountInCell(const std::string& rowText, int column, double value) {
  const std::size_t cellStart = static_cast<std::size_t>(column - 1);
  const std::size_t cellEnd = cellStart + kAmountCellWidth;
  std::string_view text = rowText;
  print(text.substr(0, std::min(cellStart, text.size())));
  printAmount(value);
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
  if (state().outputDevice != "SCRN:") return;
  module_.output().flush();
  screenPause(state());
}

void FormPage::wideRow(int n, LineEnd lineEnd) { printWideLine(row(n), lineEnd); }

FormPage::PatternScope::PatternScope(FormPage& page, std::string_view pattern) : page_(page) {
  page_.module_.setAmountPattern(pattern);
}

FormPage::PatternScope::~PatternScope() { page_.module_.restoreStandardPattern(); }

void FormPage::startUp() {
  Module& m = module_;
  const std::string givenPattern = m.state().amountPattern;
  m.setAmountPatterns();
  if (!info_.setsAmountPattern) m.state().amountPattern = givenPattern;
  m.copyPrinterTexts();
  if (info_.outputOpening == OutputOpening::afterRead) m.closeAllFiles();
  m.openOutput(info_.lineWidth);
  const bool printing = !(info_.silentModeSkipsPrinting && m.silentMode());
  if (info_.formText && printing) {
    text_ = loadFormText(info_.formText(), info_.honoursPlainCharacterMode && m.plainCharacterMode());
    const ColumnRuleSource& rule = info_.columnRule;
    if (rule.row > 0) {
      const std::string& source = row(rule.row);
      columnRule_ = rule.length == 0
                        ? source
                        : source.substr(static_cast<std::size_t>(rule.column - 1),
                                        static_cast<std::size_t>(rule.length));
    }
  }
  if (info_.instanceCounting == InstanceCounting::lastInstanceNumber) {
    m.state().entryIndex = 1;
    m.state().instanceCount = 1;
  }
}

void runFormSteps(FormPage& page) {
  const FormInfo& info = page.info_;
  Module& m = page.module_;
  if (info.outputOpening == OutputOpening::atStartUp) page.startUp();
  page.beforeFind();

  FormEntries entries;
  if (!info.formCode.empty()) {
    entries = info.directorySearch == DirectorySearch::scanAll ? m.scanFormEntries(info.formCode)
                                                               : m.findFormEntries(info.formCode);
    if (!entries.found && !info.runsWithoutEntries) return;
    if (entries.found && info.instanceCounting == InstanceCounting::lastInstanceNumber) {
      m.state().entryIndex = 1;
      // A three-digit field: always within the 16-bit range.
      m.state().instanceCount = static_cast<std::int16_t>(entries.instanceNumber);
    }
  }
  page.read(entries);

  if (info.outputOpening == OutputOpening::afterRead) page.startUp();
  if (info.silentModeSkipsPrinting && m.silentMode()) return;
  page.printForm();
}

}  // namespace qz
