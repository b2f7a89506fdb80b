// A running module: what every module program carries while it runs (the
// shared state, the output channel, the return data, the error handler).
// The run around it is runForm (frame/module_run.h); a form prints through
// its FormPage (frame/form_page.h), which uses the channel held here.
#pragma once

#include <array>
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
  // The eight printer codes of the shared state into the module.
  void copyPrinterCodes();
  // Closes the output channel if open and opens outputDevice with the line
  // width (0: the device's default). The channel offers printer faults to
  // the module's handler first. A file device that is one of the run's own
  // files (the client's <base>.FOR, .CLI or .Not in any letter case, or the
  // state file) is refused (75) before anything is opened or written.
  void openOutput(int lineWidth);
  // The state file of the run, for the check above ("" for none).
  void setStatePath(std::string path) { statePath_ = std::move(path); }

  // --- finding and reading ---
  FormEntries findFormEntries(std::string_view code) const;
  FormEntries scanFormEntries(std::string_view code) const;
  // Record n of the return data; the file is opened on first use and stays
  // open until the exit.
  RecordBytes readReturnRecord(int recordNumber);

  // --- amounts and printer codes ---
  void setAmountPattern(std::string_view pattern);
  void restoreStandardPattern();
  // The open channel; error 52 when none is open. The reference is good
  // until the next openOutput or closeAllFiles.
  OutputChannel& output();

  const std::string& standardPattern() const { return standardPattern_; }
  const std::string& negativePattern() const { return negativePattern_; }
  const std::string& printerCode(PrinterCode code) const;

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
  std::string statePath_;
  const ModuleInfo& info_;
  SharedState& state_;
  ErrorHandler handler_;
  std::string standardPattern_;
  std::string negativePattern_;
  std::array<std::string, 8> printerCodes_;
  std::unique_ptr<OutputChannel> output_;
  int pagesOfClosedChannels_ = 0;
  long long bytesOfClosedChannels_ = 0;
  std::optional<ReturnData> returnData_;
};

}  // namespace qz
