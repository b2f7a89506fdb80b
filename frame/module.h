// The life of a module: what every module program carries.
//
// runModule reads the shared state, installs the error handler, sets
// moduleName and runs the module's flow, which calls the start-up steps
// below in its own order and then finds, reads and prints. Whatever way the
// flow ends (its end, no entry for its form, an error the handler reported),
// the exit follows: every file closed, the state written back, returnModule
// started.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frame/client_files.h"
#include "frame/error_handler.h"
#include "frame/form_text.h"
#include "frame/output_channel.h"
#include "frame/shared_state.h"

namespace qz {

struct ModuleInfo {
  std::string_view name;  // "QZP2210"
  // False for a module that installs its handler itself later
  // (installErrorHandler); errors before that end it without the report.
  bool handlerAtStart = true;
  // False for a module whose printer errors go straight to the report.
  bool printerPrompt = true;
};

class Module {
 public:
  Module(const ModuleInfo& info, SharedState& state, Console& console);

  SharedState& state() { return state_; }
  const SharedState& state() const { return state_; }
  std::string_view name() const { return info_.name; }

  bool plainCharacterMode() const { return state_.runMode == 1; }
  bool silentMode() const { return state_.runMode == 3; }

  // --- start-up steps ---
  void installErrorHandler() { handlerInstalled_ = true; }
  // amountPattern = the standard pattern, which the module keeps as its
  // own; the negative pattern "<########>".
  void setAmountPatterns();
  // The six printer texts from emphasisOn to wideLineOff into the module.
  void copyPrinterTexts();
  // Closes the output channel if open and opens outputDevice with the line
  // width (0: the device's default).
  void openOutput(int lineWidth);
  FormText loadFormText(const FormText& table, bool translate) const {
    return qz::loadFormText(table, translate);
  }

  // --- finding and reading ---
  FormEntries findFormEntries(std::string_view code) const;
  FormEntries scanFormEntries(std::string_view code) const;
  // Record n of the return data; the file is opened on first use and stays
  // open until the exit.
  RecordBytes readReturnRecord(int recordNumber);

  // --- printing ---
  void print(std::string_view text);
  void printLine(std::string_view text);  // the text and a line end
  void endLine();
  void emptyLines(int count);
  void moveToColumn(int column);
  void formFeed();
  // printAmount: the amount with amountPattern (negative ones with the
  // negative pattern, 0 as underscores), then a line end if endLine.
  void printAmount(double value, bool endLine = false);
  // wideLineOn, the text, wideLineOff, and a line end unless lineEnd is
  // false.
  void printWideLine(std::string_view text, bool lineEnd = true);
  void setAmountPattern(std::string_view pattern);
  void restoreStandardPattern();
  // QZP6251 prints its amounts from the double, not narrowed.
  void setNarrowAmounts(bool narrow) { narrowAmounts_ = narrow; }
  OutputChannel& output();

  const std::string& standardPattern() const { return standardPattern_; }
  const std::string& negativePattern() const { return negativePattern_; }
  const std::string& printerText(PrinterCode code) const;

  // --- exit ---
  void closeAllFiles();
  ErrorHandler* handler() { return handlerInstalled_ ? &handler_ : nullptr; }

 private:
  const ModuleInfo& info_;
  SharedState& state_;
  ErrorHandler handler_;
  bool handlerInstalled_ = false;
  std::string standardPattern_;
  std::string negativePattern_;
  std::array<std::string, 8> printerTexts_;
  std::unique_ptr<OutputChannel> output_;
  std::optional<ReturnData> returnData_;
  bool narrowAmounts_ = true;
};

using ModuleFlow = std::function<void(Module&)>;

// The whole run of a module program; returns the process's exit status when
// there is no module to start (0), the state file is unusable (2), or
// returnModule could not be started in three attempts (3). On success the
// started module replaces this program and it does not return.
int runModule(const ModuleInfo& info, ModuleFlow flow);

// The same with the state and console given (tests); `startNext` false stops
// before starting returnModule.
int runModule(const ModuleInfo& info, ModuleFlow flow, const std::string& statePath,
              Console& console, bool startNext = true);

}  // namespace qz
