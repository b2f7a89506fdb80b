#include "frame/module.h"

#include <algorithm>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "frame/amount_format.h"
#include "platform/cp437.h"
#include "platform/module_start.h"

namespace qz {

Module::Module(const ModuleInfo& info, SharedState& state, Console& console)
    : info_(info), state_(state), handler_(state, console) {
  handler_.setPrinterPrompt(info.printerPrompt);
}

void Module::setAmountPatterns() {
  standardPattern_ = std::string(kStandardPattern);
  state_.amountPattern = standardPattern_;
  negativePattern_ = std::string(kNegativePattern);
}

void Module::copyPrinterTexts() {
  for (int code = emphasisOn; code <= wideLineOff; ++code)
    printerTexts_[static_cast<std::size_t>(code)] = state_.printerCodes[static_cast<std::size_t>(code)];
}

const std::string& Module::printerText(PrinterCode code) const {
  return printerTexts_[static_cast<std::size_t>(code)];
}

void Module::openOutput(int lineWidth) {
  closeOutput();
  output_ = OutputChannel::open(
      state_.outputDevice, lineWidth, &handler_,
      state_.appendsToOutputFile() ? FileOpening::append : FileOpening::truncate);
}

void Module::closeOutput() {
  if (!output_) return;
  pagesOfClosedChannels_ += output_->formFeeds();
  bytesOfClosedChannels_ += output_->bytesSent();
  std::unique_ptr<OutputChannel> closing = std::move(output_);
  closing->close();
}

void Module::flushOutput() {
  if (!output_) return;
  try {
    output_->flush();
  } catch (const RunTimeError&) {
    // The device failed again: the report that follows says why it stopped.
  }
}

int Module::pagesPrinted() const {
  return pagesOfClosedChannels_ + (output_ ? output_->formFeeds() : 0);
}

long long Module::bytesPrinted() const {
  return bytesOfClosedChannels_ + (output_ ? output_->bytesSent() : 0);
}

OutputChannel& Module::output() {
  if (!output_) throw RunTimeError(err::kBadFileName, "output channel is not open");
  return *output_;
}

FormEntries Module::findFormEntries(std::string_view code) const {
  return qz::findFormEntries(state_.clientBaseName, code);
}

FormEntries Module::scanFormEntries(std::string_view code) const {
  return qz::scanFormEntries(state_.clientBaseName, code);
}

RecordBytes Module::readReturnRecord(int recordNumber) {
  if (!returnData_) returnData_.emplace(state_.clientBaseName);
  return returnData_->read(recordNumber);
}

void Module::print(std::string_view text) { output().print(text); }

void Module::printLine(std::string_view text) {
  output().print(text);
  output().endLine();
}

void Module::endLine() { output().endLine(); }

void Module::emptyLines(int count) {
  for (int i = 0; i < count; ++i) output().endLine();
}

void Module::moveToColumn(int column) { output().moveToColumn(column); }

void Module::formFeed() { output().formFeed(); }

void Module::printAmount(double value, bool endLine) {
  output().print(formatAmount(value, state_.amountPattern, negativePattern_, narrowAmounts_));
  if (endLine) output().endLine();
}

void Module::printWideLine(std::string_view text, bool lineEnd) {
  output().print(printerText(wideLineOn));
  output().print(text);
  output().print(printerText(wideLineOff));
  if (lineEnd) output().endLine();
}

void Module::setAmountPattern(std::string_view pattern) { state_.amountPattern = pattern; }

void Module::restoreStandardPattern() { state_.amountPattern = standardPattern_; }

void Module::closeAllFiles() {
  closeOutput();
  returnData_.reset();
}

int runModule(const ModuleInfo& info, ModuleFlow flow) {
  return runModule(info, flow, stateFilePath(), processConsole());
}

int runModule(const ModuleInfo& info, ModuleFlow flow, const std::string& statePath,
              Console& console, bool startNext) {
  SharedState state;
  try {
    state = loadSharedState(statePath);
  } catch (const StateFileError& problem) {
    std::fprintf(stderr, "%s: %s\n", std::string(info.name).c_str(), problem.what());
    return 2;
  }

  Module module(info, state, console);
  state.moduleName = std::string(info.name);
  nlohmann::json report;  // null unless the module ends with a report
  try {
    try {
      flow(module);
    } catch (const RunTimeError&) {
      throw;
    } catch (const std::exception& failure) {
      // Anything else that fails (memory, a library) is an illegal function
      // call to the handler, never a crash.
      throw RunTimeError(err::kIllegalFunctionCall, failure.what());
    }
  } catch (const RunTimeError& error) {
    ErrorHandler& handler = module.handler();
    if (!handler.takenByModuleCase(error)) {
      module.flushOutput();  // what was printed is out before the report
      handler.reportRunTimeError(error);
      report = nlohmann::json{{"error", error.number()},
                              {"lineLabel", error.lineLabel()},
                              {"message", cp437ToUtf8(handler.messageText(error.number()))},
                              {"detail", error.what()}};
    }
  }

  // The exit: files closed before the state is written and the next module
  // started, so that it may open them again. A start that fails is
  // reported and tried again, three attempts in all.
  ErrorHandler reporter(state, console);
  for (int attempt = 1;; ++attempt) {
    module.closeAllFiles();
    nlohmann::json outcome{{"module", std::string(info.name)},
                           {"pages", module.pagesPrinted()},
                           {"bytes", module.bytesPrinted()}};
    if (!report.is_null()) outcome["report"] = report;
    state.otherKeys[kModuleOutcomeKey] = outcome.dump();
    try {
      saveSharedState(statePath, state);
      if (state.returnModule.empty() || !startNext) return 0;
      int number = startProgram(state.returnModule);
      throw RunTimeError(number, "cannot start module \"" + cp437ToUtf8(state.returnModule) + "\"");
    } catch (const RunTimeError& error) {
      if (attempt >= 3) {
        std::fprintf(stderr, "%s\n", cp437ToUtf8(reporter.reportText(error)).c_str());
        return 3;
      }
      reporter.reportRunTimeError(error);
    }
  }
}

}  // namespace qz
