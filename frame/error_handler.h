// The module's single error handler. A failing step raises a RunTimeError;
// the nearest retry scope (see retrying) asks the handler whether the step
// may be tried again: the printer prompt for the printer's errors. An error
// that is not retried travels on to the module's run, which has the handler
// report it and then ends the module the normal way.
#pragma once

#include <functional>
#include <string>

#include "errors/run_time_error.h"
#include "state/shared_state.h"
#include "platform/console.h"

namespace qz {

class ErrorHandler {
 public:
  ErrorHandler(SharedState& state, Console& console) : state_(state), console_(console) {}

  // Modules without a printer prompt send printer errors straight to the
  // report.
  void setPrinterPrompt(bool enabled) { printerPrompt_ = enabled; }
  // A module's own case, asked first: true means the error is dealt with and
  // the step is not retried (the module ends without the report).
  void setModuleCase(std::function<bool(const RunTimeError&)> moduleCase) {
    moduleCase_ = std::move(moduleCase);
  }

  // True when the failed step is to be tried again.
  bool offerRetry(const RunTimeError& error);
  // True when the module's own case took the error.
  bool takenByModuleCase(const RunTimeError& error);

  // The general report: the message from "error.msg" (current folder first,
  // then the programs' folder) in the framed box, read a line, return.
  // Without a terminal, nothing drawn: reportLine on standard error. When
  // the message file cannot be read: one line "error N in MODULE" on
  // standard error.
  void reportRunTimeError(const RunTimeError& error);

  // The report as one line (CP437): "QZP2210: error 68 at line 0: Device
  // unavailable: " and the failing step's detail.
  std::string reportLine(const RunTimeError& error, const std::string& messageText) const;

  // The message text of an error number from "error.msg", empty when the
  // file cannot be read or has none.
  std::string messageText(int number) const;

  // The report as one line for standard error (reportLine; "error N in
  // MODULE" when the message file cannot be read).
  std::string reportText(const RunTimeError& error) const;

 private:
  SharedState& state_;
  Console& console_;
  bool printerPrompt_ = true;
  std::function<bool(const RunTimeError&)> moduleCase_;
};

// Runs `step`, trying it again for as long as the handler says so. Without a
// handler (not yet installed) errors pass straight on.
template <class Step>
decltype(auto) retrying(ErrorHandler* handler, Step&& step) {
  for (;;) {
    try {
      return step();
    } catch (const RunTimeError& error) {
      if (!handler || error.declined() || !handler->offerRetry(error)) {
        error.markDeclined();
        throw;
      }
    }
  }
}

}  // namespace qz
