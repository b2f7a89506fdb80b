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
#include "frame/module_identity.h"
#include "frame/output_channel.h"
#include "state/shared_state.h"

namespace qz {

// What the frame must know of a module before its run starts. A form
// module declares its departures from the common run in FormInfo
// (frame/form_page.h), which holds one of these.
struct ModuleInfo {
  ModuleIdentity identity;
  // False for a module whose printer errors go straight to the report.
  bool printerPrompt = true;
};

// A running module: the shared state it works on, its output channel, the
// return data file once opened, its error handler.
//
// Holds references: `info`, `state` and `console` must outlive the Module.
// Every failing step throws RunTimeError; nothing here returns an error code.
class Module {
 public:
  Module(const ModuleInfo& info, SharedState& state, Console& console);

  SharedState& state() { return state_; }
  const SharedState& state() const { return state_; }
  std::string_view name() const { return info_.identity.name; }

  bool plainCharacterMode() const { return state_.runMode == 1; }
  bool silentMode() const { return state_.runMode == 3; }

  // --- start-up steps ---
  // amountPattern = the standard pattern, which the module keeps as its
  // own; the negative pattern "<########>".
  void setAmountPatterns();
  // The six printer texts from emphasisOn to wideLineOff into the module.
  void copyPrinterTexts();
  // Closes the output channel if open and opens outputDevice with the line
  // width (0: the device's default). The channel offers printer faults to
  // the module's handler first.
  void openOutput(int lineWidth);

  // --- finding and reading ---
  FormEntries findFormEntries(std::string_view code) const;
  FormEntries scanFormEntries(std::string_view code) const;
  // Record n of the return data; the file is opened on first use and stays
  // open until the exit.
  RecordBytes readReturnRecord(int recordNumber);

  // --- printing ---
  // Each requires the output channel open (openOutput); otherwise error 52.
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
  // The open channel; error 52 when none is open. The reference is good
  // until the next openOutput or closeAllFiles.
  OutputChannel& output();

  const std::string& standardPattern() const { return standardPattern_; }
  const std::string& negativePattern() const { return negativePattern_; }
  const std::string& printerText(PrinterCode code) const;

  // Sends what the output channel holds, if one is open; a device that
  // fails again is left to the report that follows.
  void flushOutput();
  // What the module printed: form feeds and bytes, over every channel it
  // opened.
  int pagesPrinted() const;
  long long bytesPrinted() const;

  // --- exit ---
  // Closes the output channel as a step of the work: a close that fails (a
  // print command that failed, a device that lost the last bytes) is a
  // RunTimeError, the channel closed all the same. Nothing when none is
  // open.
  void closeOutput();
  // Closes the output channel (its last bytes sent) and the return data.
  // Safe to call at any time, also twice; a failing close is dropped here.
  void closeAllFiles();
  // The module's handler, installed from the start of the run. Owned by
  // the Module.
  ErrorHandler& handler() { return handler_; }

 private:
  const ModuleInfo& info_;
  SharedState& state_;
  ErrorHandler handler_;
  std::string standardPattern_;
  std::string negativePattern_;
  std::array<std::string, 8> printerTexts_;
  std::unique_ptr<OutputChannel> output_;
  int pagesOfClosedChannels_ = 0;
  long long bytesOfClosedChannels_ = 0;
  std::optional<ReturnData> returnData_;
  bool narrowAmounts_ = true;
};

// The module's own run, given the Module; every failure is thrown.
using ModuleFlow = std::function<void(Module&)>;

// The whole run of a module program: the state read from $QZSTATE (or
// qzstate.json), moduleName set, the flow run, then the exit: every file
// closed, the state written back, returnModule started in place of this
// program (on success the call does not return).
//
// The handler is installed before the flow runs. A failure of the flow is
// reported by it (the printer prompt may first retry the step) and the
// module then ends the normal way. Any exception counts as a failure: one
// that is not a RunTimeError is reported as error 5.
//
// The output channel is closed as the last step of the flow, so that a
// failing close is reported by the handler. When the screen's output goes
// into a pipe whose reader has gone, the module stops at once, without
// prompt or report: files closed, the state written back with
// "readerGone": true in its moduleOutcome, returnModule not started.
//
// The program's arguments: "--help" alone prints what the module does,
// what it reads and its exit statuses on standard output and ends with 0,
// touching nothing; any other argument is a usage error.
//
// Returns the exit status when the program does not go on into another:
//   0    the run ended with no module to start (returnModule empty); also
//        after --help
//   2    no state file (the message says how to make one), or one that
//        cannot be read or holds a bad value (nothing done)
//   3    returnModule could not be started in three attempts
//   64   a wrong argument (a message on standard error, nothing done)
//   141  the screen's reader has gone (128 + SIGPIPE, as a shell shows a
//        program ended by a closed pipe)
inline constexpr int kUsageStatus = 64;
inline constexpr int kReaderGoneStatus = 141;
int runModule(const ModuleInfo& info, int argc, char** argv, ModuleFlow flow);

// The run itself, with the state file and console given (tests); `startNext`
// false ends with 0 where returnModule would be started. `console` must
// outlive the call.
int runModule(const ModuleInfo& info, ModuleFlow flow, const std::string& statePath,
              Console& console, bool startNext = true);

}  // namespace qz
