/*
 * Decides what becomes of a raised RunTimeError: whether the failed step runs again, whether the
 * module's own callback takes it, and in which form it is reported. Reports read the module name
 * from the shared state and look the message up afresh on each call.
 */
#include "frame/error_handler.h"

#include <cstdio>

#include "frame/error_box.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace qz {

bool ErrorHandler::takenByModuleCase(const RunTimeError& error) {
  // An empty std::function tests false, so a module that set no case of its own lets the error go
  // on to the report.
  return moduleCase_ && moduleCase_(error);
}

bool ErrorHandler::offerRetry(const RunTimeError& error) {
  const int number = error.number();
  // A false answer makes retrying mark the error as declined, so outer retry scopes pass it on
  // without prompting again.
  if (printerPrompt_ && err::isPrinterError(number))
    return printerErrorPrompt(console_, number, state_.printerMessageTop, state_.keyPressed);
  return false;
}

void ErrorHandler::reportRunTimeError(const RunTimeError& error) {
  auto message = findShippedErrorMessage(error.number());
  // Tested before the terminal check: without a message text there is nothing to put in a box,
  // even on a terminal.
  if (!message) {
    std::fprintf(stderr, "error %d in %s\n", error.number(), cp437ToUtf8(state_.moduleName).c_str());
    return;
  }
  if (!console_.isTerminal()) {
    std::fprintf(stderr, "%s\n", cp437ToUtf8(reportLine(error, *message)).c_str());
    return;
  }
  showRunTimeErrorBox(console_, buildMessageLines(*message, error.lineLabel(), state_.moduleName),
                      state_.messageBoxRow, state_.messageBoxColumn);
}

std::string ErrorHandler::reportLine(const RunTimeError& error, const std::string& messageText) const {
  // "at line L" only for a step that has a line label, as the box says it.
  std::string line = state_.moduleName + ": error " + std::to_string(error.number());
  if (error.lineLabel() != 0) line += " at line " + std::to_string(error.lineLabel());
  line += ": " + messageText;
  // The detail may be empty; the test avoids a dangling colon at the end.
  if (*error.what()) line += std::string(": ") + error.what();
  return line;
}

std::string ErrorHandler::messageText(int number) const {
  return findShippedErrorMessage(number).value_or(std::string());
}

std::string ErrorHandler::reportText(const RunTimeError& error) const {
  auto message = findShippedErrorMessage(error.number());
  if (!message) return "error " + std::to_string(error.number()) + " in " + state_.moduleName;
  return reportLine(error, *message);
}

}  // namespace qz
