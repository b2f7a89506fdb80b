#include "frame/module.h"

#include <vector>

#include "frame/amount_format.h"
#include "platform/same_file.h"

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

void Module::copyPrinterCodes() { printerCodes_ = state_.printerCodes; }

const std::string& Module::printerCode(PrinterCode code) const {
  return printerCodes_[static_cast<std::size_t>(code)];
}

void Module::openOutput(int lineWidth) {
  closeOutput();
  const std::string& device = state_.outputDevice;
  if (!device.empty() && device != kScreenDevice && device.back() != ':') {
    std::vector<std::string> own;
    if (!state_.clientBaseName.empty())
      own = {directoryPath(state_.clientBaseName), returnDataPath(state_.clientBaseName),
             notepadPath(state_.clientBaseName)};
    if (!statePath_.empty()) own.push_back(statePath_);
    if (const std::string* file = firstInputWritten(device, own))
      throw RunTimeError(err::kPathFileAccess, "output device " + device + " is the run's own file " + *file +
                                                   ": it is not written");
  }
  output_ = OutputChannel::open(
      state_.outputDevice, lineWidth, &handler_,
      state_.appendsToOutputFile() ? FileOpening::append : FileOpening::truncate);
}

void Module::closeOutput() {
  if (!output_) return;
  std::unique_ptr<OutputChannel> closing = std::move(output_);
  // Counted once the last bytes went out, whether the close succeeds or not.
  auto count = [&] {
    pagesOfClosedChannels_ += closing->formFeeds();
    bytesOfClosedChannels_ += closing->bytesSent();
  };
  try {
    closing->close();
  } catch (...) {
    count();
    throw;
  }
  count();
}

void Module::flushOutput() {
  if (!output_) return;
  try {
    output_->flush();
  } catch (const RunTimeError&) {
    // The device failed again: the report that follows says why it stopped.
  } catch (const ReaderGone&) {
    // Nobody reads the screen: the report goes to the console all the same.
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

void Module::setAmountPattern(std::string_view pattern) { state_.amountPattern = pattern; }

void Module::restoreStandardPattern() { state_.amountPattern = standardPattern_; }

void Module::closeAllFiles() {
  try {
    closeOutput();
  } catch (const RunTimeError&) {
    // Closed all the same. Only a close after the work has ended comes
    // here (after a report, or the screen's reader gone): one report is
    // enough.
  } catch (const ReaderGone&) {
    // Closed all the same; the run's outcome is already decided.
  }
  returnData_.reset();
}

}  // namespace qz
