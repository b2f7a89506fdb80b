#include "frame/module.h"

#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "frame/amount_format.h"
#include "platform/files.h"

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

namespace {

std::string folderOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file `path` is, if there is one by that name (in any letter case).
std::optional<struct stat> fileAt(const std::string& path) {
  struct stat found;
  if (::stat(path.c_str(), &found) == 0) return found;
  if (errno != ENOENT) return std::nullopt;
  const std::optional<std::string> other = resolveAnyCase(path);
  if (other && ::stat(other->c_str(), &found) == 0) return found;
  return std::nullopt;
}

bool sameFile(const std::optional<struct stat>& a, const std::optional<struct stat>& b) {
  return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino;
}

// True when printing into `device` (`deviceFile` the file it names now, if
// any) would write `file`: the same file (by any name or link), or a name
// in the same folder that differs only in letter case (which the client's
// files are found by).
bool wouldWrite(const std::string& device, const std::optional<struct stat>& deviceFile,
                const std::string& file) {
  if (sameFile(deviceFile, fileAt(file))) return true;
  if (::strcasecmp(fileNameOf(device).c_str(), fileNameOf(file).c_str()) != 0) return false;
  struct stat deviceFolder, fileFolder;
  return ::stat(folderOf(device).c_str(), &deviceFolder) == 0 && ::stat(folderOf(file).c_str(), &fileFolder) == 0 &&
         sameFile(deviceFolder, fileFolder);
}

}  // namespace

void Module::openOutput(int lineWidth) {
  closeOutput();
  const std::string& device = state_.outputDevice;
  if (!device.empty() && device != kScreenDevice && device.back() != ':') {
    std::vector<std::string> own;
    if (!state_.clientBaseName.empty())
      own = {directoryPath(state_.clientBaseName), returnDataPath(state_.clientBaseName),
             notepadPath(state_.clientBaseName)};
    if (!statePath_.empty()) own.push_back(statePath_);
    struct stat found;
    const std::optional<struct stat> deviceFile =
        ::stat(device.c_str(), &found) == 0 ? std::optional<struct stat>(found) : std::nullopt;
    for (const std::string& file : own)
      if (wouldWrite(device, deviceFile, file))
        throw RunTimeError(err::kPathFileAccess, "output device " + device + " is the run's own file " + file +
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
