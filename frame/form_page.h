// The form page: the one vocabulary every form module prints through, and
// the common run that drives it.
//
// A module derives its form from FormPage, gives it a read step and a print
// step, and declares in its FormInfo how its run departs from the common
// one. runForm then does the run in the common order:
//
//   start-up   amount patterns, printer codes, output device opened with the
//              form's line width, form text loaded (translated in plain
//              character mode), the column rule taken from it;
//              then the module's beforeFind step;
//   find       the form's entries in the directory (no directory code: none
//              looked for, the read step reads what it needs itself);
//   read       the module's read step, given the entries found; a return
//              without an entry ends here;
//   print      the module's print step (printForm), unless silent mode skips it;
//   exit       the frame's (see frame/module_run.h).
//
// Words, one meaning each, in the frame and the modules:
//   row      a row of the form text, counted from 1 (row(n), printRow(n))
//   line     a printed line: what goes to the device up to a line end
//            (printLine, endLine, LineEnd)
//   form line  a numbered line of the paper form ("line 4"), named in data
//            as "line4" (FieldSpec::formLines, ReturnLine::formLine)
//   entry    a directory entry of the client's form directory (FormEntries,
//            entryIndex)
//   key      a key of the shared returnLineValues, a number ("700"), which
//            data may also give by the form line it prints on
//   rule     a ruled line of the form text: the column rule between cells,
//            or an underline row
//   printer codes  the printer's control texts (the shared printerCodes):
//            emphasis, wide print, the printer's start and finish
//
// Printing helpers name one thing each, the same in every module:
//   row(n)                   row n of the form text
//   printRows(a, b)          rows a to b, each on a line of its own
//   amountAfterRow(n, v)     the row whole, then the amount (its cell
//                            follows the row's last column)
//   amountInCell(n, c, v)    the row with its ten-column cell from column c
//                            replaced by the amount
//   amountThenRules(n, v, g) the row, the amount, then the column rule, the
//                            gap g and the rule again (a line-number box
//                            left empty after the amount)
//   nameLine(...)            a name, the column rule at a column, a number
//   wideRow(n)               row n in wide print
//   splitWideRow(n, k)       row n's first k characters, the rest in wide print
//   inWidePrint(body)        what body prints, in wide print
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/client_files.h"
#include "frame/form_text.h"
#include "frame/module.h"
#include "frame/return_lines.h"

namespace qz {

// Whether a call ends the line it prints.
enum class LineEnd : bool { no = false, yes = true };

// Where the column rule of a form comes from: `length` characters of a
// text row from `column` (0: the whole row). row 0: the form has none.
struct ColumnRuleSource {
  int row = 0;
  int column = 1;
  int length = 0;
};

// When the output device is opened, relative to the find and the read.
enum class OutputOpening {
  // At start-up, before the directory is read (the common order): a return
  // without the form still opens the device, and leaves it empty.
  atStartUp,
  // The whole start-up after the read, the client's files closed first: a
  // return without the form never opens the device nor sets amountPattern.
  afterRead,
};

// How the directory is searched for the form's entries.
enum class DirectorySearch {
  followChain,  // each match continues at its nextEntry (the common walk)
  scanAll,      // every record from 2 on, the last match wins
};

// What the frame leaves in instanceCount and entryIndex.
enum class InstanceCounting {
  // Nothing: the module sets them itself, or leaves them as they were.
  untouched,
  // Both 1 at the end of the start-up; once an entry is found, entryIndex
  // 1 and instanceCount the last entry's instanceNumber, before the read. A
  // device that fails to open leaves both as the main module left them.
  lastInstanceNumber,
  // The same, but instanceCount is the last entry's instanceNumber only
  // once the read step has returned: a read that fails leaves 1.
  lastInstanceNumberOnceRead,
  // instanceCount alone, set before the read: the last entry's
  // instanceNumber, 0 when there is none (entryIndex untouched).
  instanceCountOnly,
};

class FormPage;

// A module's own case of the error handler, asked before the report: true
// means the error is dealt with (the module ends without the report).
using ModuleCase = bool (*)(FormPage& page, const RunTimeError& error);

struct FormInfo {
  ModuleInfo module;             // the name and the error-handling choices
  std::string_view formCode;     // the directory's code; "" for none
  int lineWidth = 0;             // 0: the device's default
  const FormText& (*formText)() = nullptr;  // null: a form without text
  ColumnRuleSource columnRule{};

  // --- departures from the common run ---
  OutputOpening outputOpening = OutputOpening::atStartUp;
  DirectorySearch directorySearch = DirectorySearch::followChain;
  // Run mode 3 skips the print step (and the form text, which it would not
  // use). Every other run mode prints.
  bool silentModeSkipsPrinting = false;
  // Run mode 1 translates the box-drawing characters of the form text.
  bool honoursPlainCharacterMode = true;
  // Amounts whose absolute value is below the single 0.01 are read as 0.
  bool zeroBelowCent = true;
  // Amounts are printed narrowed to single precision (false: from the
  // double, every digit).
  bool narrowAmounts = true;
  // The read and print steps also run when the directory has no entry for
  // the form (the module prints something of its own for that case).
  bool runsWithoutEntries = false;
  // The module's tables hold this many entries of the form (0: no limit).
  // A directory with more is damaged: error 9 after the find, before
  // instanceCount is set and the read runs.
  int maxEntries = 0;
  InstanceCounting instanceCounting = InstanceCounting::untouched;
  // Start-up sets amountPattern to the standard pattern. false: the module
  // prints positive amounts with the pattern the main module left in the
  // shared state (its negative pattern is still set).
  bool setsAmountPattern = true;
  // Set in the shared tipModuleMarker first, before the start-up, for the
  // main module to read back. Empty: left as it is.
  std::optional<std::int16_t> tipModuleMarker = std::nullopt;
  // Installed in the handler before the start-up; none by default.
  ModuleCase moduleCase = nullptr;
  // The returnLineValues the form prints, by key, with their line names.
  std::span<const ReturnLine> returnLines = {};
};

class FormPage {
 public:
  FormPage(Module& module, const FormInfo& info) : module_(module), info_(info) {}
  virtual ~FormPage() = default;
  FormPage(const FormPage&) = delete;
  FormPage& operator=(const FormPage&) = delete;

  // The module's steps. read is given the entries the find produced (none
  // found, and no search at all, for a form without a directory code);
  // printForm lays out the pages.
  virtual void read(const FormEntries& entries) = 0;
  virtual void printForm() = 0;
  // The module's own last step of the start-up, just before the find: a
  // shared variable it sets on its way to the directory. None by default.
  virtual void beforeFind() {}

  Module& module() { return module_; }
  SharedState& state() { return module_.state(); }
  const FormInfo& info() const { return info_; }

  // --- the data read ---
  // Record n of the return data (see Module::readReturnRecord).
  RecordBytes readReturnRecord(int n) { return module_.readReturnRecord(n); }
  // The run of MBF amounts `field` of `record`, decoded under the form's
  // zeroBelowCent, becomes amount(1) to amount(count).
  void setAmounts(const RecordBytes& record, const FieldSpec& field);
  void setAmounts(std::vector<double> amounts);  // [0] unused
  // Amount k, counted from 1. A k outside the amounts read is a
  // programming error and aborts.
  double amount(int k) const;
  int amountCount() const { return static_cast<int>(amounts_.size()) - 1; }

  // --- the form text ---
  bool hasText() const { return !text_.empty(); }
  // Row n, counted from 1; a row outside the text aborts.
  const std::string& row(int n) const { return text_.row(n); }
  // The same row, to be filled in place (check-box marks and the like).
  std::string& editableRow(int n) { return text_.row(n); }
  // Row n with `mark` in `column` (from 1), a copy; the row is unchanged.
  std::string markedRow(int n, int column, char mark) const;
  const std::string& columnRule() const { return columnRule_; }

  // --- printing a row ---
  void printRow(int n);                 // the row on a line of its own
  void printRows(int first, int last);  // rows first to last
  void amountAfterRow(int n, double value, LineEnd lineEnd = LineEnd::yes);
  void amountInCell(int n, int column, double value);
  void amountInCell(const std::string& rowText, int column, double value);
  void amountThenRules(int n, double value, std::string_view gap);
  // `name` from nameColumn, the column rule at ruleColumn, `gap`, the
  // identifying number, a line end.
  void nameLine(std::string_view name, int nameColumn, int ruleColumn, std::string_view gap,
                std::string_view number);
  // The same with `rule` in place of the form's column rule.
  void nameLine(std::string_view name, int nameColumn, std::string_view rule, int ruleColumn,
                std::string_view gap, std::string_view number);
  void wideRow(int n, LineEnd lineEnd = LineEnd::yes);
  // Row n's first `split` characters in normal print, the rest in wide
  // print, a line end.
  void splitWideRow(int n, std::size_t split);

  // --- printing text and amounts ---
  // Each requires the output device open (the start-up opens it); otherwise
  // error 52. Every item goes under the channel's width limit.
  void print(std::string_view text);
  void printLine(std::string_view text);  // the text and a line end
  void endLine();
  void emptyLines(int count);
  void moveToColumn(int column);
  void formFeed();
  // The line width the device was opened with (0: none, a file).
  int lineWidth() { return output().lineWidth(); }
  // The amount with amountPattern (negative ones with the negative pattern,
  // 0 as underscores), narrowed as the form declares.
  void printAmount(double value, LineEnd lineEnd = LineEnd::no);
  void printWideLine(std::string_view text, LineEnd lineEnd = LineEnd::yes);
  // wideLineOn, what `body` prints (through this page), wideLineOff, then a
  // line end unless LineEnd::no.
  template <class Body>
  void inWidePrint(Body&& body, LineEnd lineEnd = LineEnd::yes) {
    print(printerCode(wideLineOn));
    body();
    print(printerCode(wideLineOff));
    if (lineEnd == LineEnd::yes) endLine();
  }
  // The printer code as the start-up copied it from the shared state.
  const std::string& printerCode(PrinterCode code) const { return module_.printerCode(code); }
  // On the screen device: what is printed so far shown, then the library's
  // screenPause, which holds the display until the user has read it. A
  // printer does not wait.
  void pauseOnScreen();

  // amountPattern set to `pattern` while the scope lives, the module's
  // standard pattern again after it.
  class PatternScope {
   public:
    PatternScope(FormPage& page, std::string_view pattern);
    ~PatternScope();
    PatternScope(const PatternScope&) = delete;
    PatternScope& operator=(const PatternScope&) = delete;

   private:
    FormPage& page_;
  };

 private:
  friend void runFormSteps(FormPage& page);

  void startUp();
  OutputChannel& output() { return module_.output(); }

  Module& module_;
  const FormInfo& info_;
  FormText text_;
  std::string columnRule_;
  std::vector<double> amounts_{0.0};  // [0] unused
};

// The common run of a form page (see the top of this file), within the
// module's run: errors go to its handler as any step's do.
void runFormSteps(FormPage& page);

}  // namespace qz
