#include "frame/output_channel.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "errors/run_time_error.h"

namespace qz {

namespace {
// Output is gathered and sent in pieces of about this size.
constexpr std::size_t kBufferSize = 64 * 1024;
// Pages held at most before they are sent (a file of many tiny pages keeps
// the list of their ends small).
constexpr std::size_t kMaxHeldPages = 1024;

Sending sendingFor(const std::string& deviceName) {
  if (deviceName == kScreenDevice) return Sending::eachLine;  // read as it is written
  if (!deviceName.empty() && deviceName.back() == ':') return Sending::eachPage;  // a printer
  return Sending::whenFull;
}
}  // namespace

OutputChannel::OutputChannel(std::unique_ptr<OutputDevice> device, int lineWidth,
                             ErrorHandler* handler, Sending sending)
    : device_(std::move(device)),
      lineWidth_(lineWidth > 0 ? lineWidth : device_->defaultLineWidth()),
      handler_(handler),
      sending_(sending) {
  pending_.reserve(kBufferSize);
  heldPageEnds_.reserve(kMaxHeldPages);
}

OutputChannel::~OutputChannel() {
  // A destructor cannot report: what a failing device did not take, and a
  // close that fails, are dropped here (Module closes its channel itself
  // where the report can reach the handler).
  try {
    flush();
  } catch (const RunTimeError&) {
  } catch (const ReaderGone&) {
  }
  if (device_) device_->close();
}

std::unique_ptr<OutputChannel> OutputChannel::open(const std::string& deviceName, int lineWidth,
                                                   ErrorHandler* handler, FileOpening fileOpening) {
  OpenedDevice opened = openOutputDevice(deviceName, kPrinterTimeoutMilliseconds, fileOpening);
  if (!opened.device) throw RunTimeError(opened.errorNumber, opened.detail);
  return std::make_unique<OutputChannel>(std::move(opened.device), lineWidth, handler,
                                         sendingFor(deviceName));
}

void OutputChannel::close() {
  if (!device_) return;
  flush();
  std::unique_ptr<OutputDevice> closing = std::move(device_);
  DeviceClose closed = closing->close();
  if (closed.errorNumber != 0) throw RunTimeError(closed.errorNumber, closed.detail);
}

void OutputChannel::send(std::string_view bytes) {
  if (!device_) throw RunTimeError(err::kBadFileName, "output channel is not open");
  // A file is written in whole pieces of the buffer's size: from its start,
  // each write ends on a page of the file system (one that ends inside a
  // page costs that page twice). A printer, a command and the screen get
  // what is held whole.
  while (sending_ == Sending::whenFull && pending_.size() + bytes.size() >= kBufferSize) {
    const std::size_t take = kBufferSize - pending_.size();
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    flush();
  }
  pending_.append(bytes);
  if (pending_.size() >= kBufferSize) flush();
}

void OutputChannel::flush() {
  if (!device_ || pending_.empty()) return;
  std::size_t sent = 0;
  // The pages whose form feed the device took count, whatever follows.
  auto done = [&] {
    formFeeds_ += static_cast<int>(
        std::upper_bound(heldPageEnds_.begin(), heldPageEnds_.end(), sent) -
        heldPageEnds_.begin());
    heldPageEnds_.clear();
    pending_.clear();
  };
  try {
    retrying(handler_, [&] {
      DeviceWrite written = device_->write(std::string_view(pending_).substr(sent));
      sent += written.accepted;
      bytesSent_ += static_cast<long long>(written.accepted);
      if (written.readerGone) throw ReaderGone();
      if (written.errorNumber == err::kDiskFull)
        throw RunTimeError(written.errorNumber, "disk full: the output file could not be written (" +
                                                    std::string(std::strerror(written.osError)) + ")");
      if (written.errorNumber != 0) throw RunTimeError(written.errorNumber, "printer fault");
    });
  } catch (...) {
    // Given up on, or no one to read them: the bytes the device did not
    // take are not sent again.
    done();
    throw;
  }
  done();
}

void OutputChannel::print(std::string_view item) {
  if (item.empty()) return;
  const std::size_t width = static_cast<std::size_t>(lineWidth_);
  if (lineWidth_ > 0 && lineLength_ > 0 &&
      static_cast<std::size_t>(lineLength_) + item.size() > width)
    endLine();
  while (lineWidth_ > 0 && item.size() > width) {
    send(item.substr(0, width));
    lineLength_ += static_cast<int>(width);
    endLine();
    item.remove_prefix(width);
  }
  send(item);
  // Without a width nothing limits a line: its count stops at the largest int.
  lineLength_ = static_cast<int>(std::min(static_cast<std::size_t>(lineLength_) + item.size(),
                                          static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

void OutputChannel::endLine() {
  send("\r\n");
  lineLength_ = 0;
  if (sending_ == Sending::eachLine) flush();
}

void OutputChannel::moveToColumn(int column) {
  if (lineLength_ > column - 1) endLine();
  if (lineLength_ < column - 1)
    print(std::string(static_cast<std::size_t>(column - 1 - lineLength_), ' '));
}

void OutputChannel::formFeed() {
  // An item of the line like any other, within the line width.
  print("\f");
  // Either the form feed went out with a full buffer just now, or it is the
  // last byte held.
  if (pending_.empty()) {
    ++formFeeds_;
    return;
  }
  heldPageEnds_.push_back(pending_.size());
  if (sending_ != Sending::whenFull || heldPageEnds_.size() == kMaxHeldPages) flush();
}

}  // namespace qz
