#include "platform/output_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/device_table.h"
#include "platform/error_numbers.h"
#include "platform/pdf_printer.h"
#include "platform/process.h"

namespace qz {
namespace {

// What a refused write means: on a printer the printer's numbers; on a
// plain file a full disk (or a file past the size limit) is a disk fault.
enum class WriteTarget { printer, plainFile };

int writeFaultNumber(int errnoValue, WriteTarget target) {
  if (target == WriteTarget::plainFile &&
      (errnoValue == ENOSPC || errnoValue == EDQUOT || errnoValue == EFBIG))
    return err::kDiskFull;
  return err::deviceFaultFromErrno(errnoValue);
}

// Writes to a descriptor, waiting at most `timeout` ms for any progress.
DeviceWrite writeWithTimeout(int fd, std::string_view bytes, int timeout,
                             WriteTarget target = WriteTarget::printer) {
  DeviceWrite result;
  while (result.accepted < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + result.accepted, bytes.size() - result.accepted);
    if (n > 0) {
      result.accepted += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      int ready = ::poll(&p, 1, timeout);
      if (ready == 0) {
        result.errorNumber = err::kDeviceTimeout;
        return result;
      }
      if (ready < 0 && errno != EINTR) {
        result.errorNumber = err::kDeviceFault;
        return result;
      }
      continue;
    }
    result.osError = n == 0 ? 0 : errno;
    result.errorNumber = n == 0 ? err::kDeviceFault : writeFaultNumber(errno, target);
    return result;
  }
  return result;
}

class FileDevice : public OutputDevice {
 public:
  FileDevice(int fd, int width, int timeout, WriteTarget target)
      : fd_(fd), width_(width), timeout_(timeout), target_(target) {}
  ~FileDevice() override { close(); }
  DeviceWrite write(std::string_view bytes) override {
    return writeWithTimeout(fd_, bytes, timeout_, target_);
  }
  DeviceClose close() override {
    if (fd_ < 0) return {};
    // A file system may report a failed write only now (a full disk over
    // the network, an I/O error): the bytes are lost, a fault like any.
    int result = ::close(fd_);
    int closeError = errno;
    fd_ = -1;
    if (result == 0 || closeError == EINTR) return {};
    return {writeFaultNumber(closeError, target_),
            std::string("closing the device failed (") + std::strerror(closeError) + ")"};
  }
  int defaultLineWidth() const override { return width_; }

 private:
  int fd_;
  int width_;
  int timeout_;
  WriteTarget target_;
};

int startCommand(const std::string& command, int& writeFd, pid_t& child);

// A printer reached through a command of the device table; the bytes go to
// its standard input. The command starts with the first byte: a module
// that prints nothing sends no job (to `lp` an empty job is an error).
class CommandDevice : public OutputDevice {
 public:
  CommandDevice(std::string command, int timeout) : timeout_(timeout), command_(std::move(command)) {}
  ~CommandDevice() override { close(); }
  DeviceWrite write(std::string_view bytes) override {
    if (bytes.empty()) return {};
    if (!started_) {
      started_ = true;
      if (int error = startCommand(command_, fd_, child_)) return {0, err::kDeviceUnavailable, error};
    }
    return writeWithTimeout(fd_, bytes, timeout_);
  }
  // The command's end is the print's: a status other than 0, or a signal,
  // means the printing failed.
  DeviceClose close() override {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (child_ <= 0) return {};
    // Waited for as long as any printer is: a command that never ends is a
    // printer that stopped taking the job, and is stopped whole, with all
    // it started: nothing of it holds the printer or this program's
    // output after the report.
    ProcessEnd end = waitProcessTreeFor(child_, timeout_);
    child_ = -1;
    if (end.timedOut)
      return {err::kDeviceTimeout, "print command \"" + command_ + "\" did not end within " +
                                       std::to_string(timeout_ / 1000) + " s and was stopped"};
    if (end.errorNumber != 0 || end.succeeded()) return {};
    return {err::kDeviceFault, "print command \"" + command_ + "\" " + endText(end)};
  }
  int defaultLineWidth() const override { return 80; }

 private:
  int fd_ = -1;
  pid_t child_ = -1;
  bool started_ = false;
  int timeout_;
  std::string command_;
};

// The code page's pictures of the control bytes 0x01-0x1F, and of 0x7F.
constexpr const char* kControlGlyphs[32] = {
    "",  "☺", "☻", "♥", "♦", "♣", "♠", "•", "◘", "○", "◙", "♂", "♀", "♪", "♫", "☼",
    "►", "◄", "↕", "‼", "¶", "§", "▬", "↨", "↑", "↓", "→", "←", "∟", "↔", "▲", "▼"};

// A byte as the screen shows it: line ends, form feed and tab as they are;
// every other control byte as its picture (NUL as nothing), so that no
// text from a client's files or state can send the terminal an escape
// sequence.
void appendShown(std::string& shown, char byte) {
  const auto code = static_cast<unsigned char>(byte);
  if (code == '\r' || code == '\n' || code == '\f' || code == '\t') shown += byte;
  else if (code < 0x20) shown += kControlGlyphs[code];
  else if (code == 0x7F) shown += "⌂";
  else shown += cp437ToUtf8(std::string_view(&byte, 1));
}

class ScreenDevice : public OutputDevice {
 public:
  DeviceWrite write(std::string_view bytes) override {
    // The whole item at once; on a fault, count the source bytes whose
    // characters went out completely.
    std::string shown;
    std::vector<std::size_t> endOf;  // end of each source byte's character
    for (char byte : bytes) {
      appendShown(shown, byte);
      endOf.push_back(shown.size());
    }
    DeviceWrite written = writeWithTimeout(STDOUT_FILENO, shown, kPrinterTimeoutMilliseconds);
    if (written.errorNumber == 0) return {bytes.size(), 0, 0, false};
    std::size_t whole = 0;
    while (whole < endOf.size() && endOf[whole] <= written.accepted) ++whole;
    // The reader of a pipe has gone (head, a pager quit): not a printer to
    // see to, the end of the run.
    if (written.osError == EPIPE) return {whole, 0, EPIPE, true};
    return {whole, written.errorNumber, written.osError, false};
  }
  DeviceClose close() override { return {}; }
  int defaultLineWidth() const override { return 80; }
};

OpenedDevice failure(int number, std::string detail) {
  OpenedDevice opened;
  opened.errorNumber = number;
  opened.detail = std::move(detail);
  return opened;
}

OpenedDevice openPath(const std::string& path, int flags, int width, int timeout, WriteTarget target) {
  int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return failure(err::fromErrno(errno), "cannot open " + path);
  OpenedDevice opened;
  opened.device = std::make_unique<FileDevice>(fd, width, timeout, target);
  return opened;
}

// Starts the command with a pipe to its standard input; returns 0, or the
// errno of a start that failed.
int startCommand(const std::string& command, int& writeFd, pid_t& child) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
  // The device table is the administrator's configuration: running its
  // command through the shell is its purpose.
  // In this program's process group, so that a terminal's Ctrl-C reaches
  // it as it reaches the program (a print job cut short is not sent on);
  // one that must be stopped is stopped with all it started (close).
  ProcessStart started = startProcess({.program = "/bin/sh",
                                       .argv = {"sh", "-c", command},
                                       .input = Redirection::descriptor(pipeFds[0])});
  ::close(pipeFds[0]);
  if (started.errorNumber != 0) {
    ::close(pipeFds[1]);
    return started.osError;
  }
  child = started.pid;
  ::fcntl(pipeFds[1], F_SETFL, ::fcntl(pipeFds[1], F_GETFL) | O_NONBLOCK);
  writeFd = pipeFds[1];
  return 0;
}

OpenedDevice openCommand(const std::string& command, int timeout) {
  OpenedDevice opened;
  opened.device = std::make_unique<CommandDevice>(command, timeout);
  return opened;
}

// A printer's path or "|command" from the device table.
OpenedDevice openTarget(const std::string& target, int timeout) {
  if (target[0] == '|') return openCommand(target.substr(1), timeout);
  return openPath(target, O_CREAT | O_APPEND, 80, timeout, WriteTarget::printer);
}

}  // namespace

OpenedDevice openOutputDevice(const std::string& name, int timeout, FileOpening fileOpening) {
  // A printer that went away must show as a device fault, not end the run.
  ::signal(SIGPIPE, SIG_IGN);
  if (name == kScreenDevice) {
    OpenedDevice opened;
    opened.device = std::make_unique<ScreenDevice>();
    return opened;
  }
  if (name.empty()) return failure(err::kBadFileName, "no output device named");
  if (name.back() != ':')
    return openPath(name, O_CREAT | (fileOpening == FileOpening::append ? O_APPEND : O_TRUNC), 0,
                    timeout, WriteTarget::plainFile);

  PrinterEntry entry = lookUpPrinter(name);
  if (entry.errorNumber != 0) return failure(entry.errorNumber, entry.detail);
  if (entry.pdf) {
    const std::string target = entry.target;
    return openPdfPrinter([target, timeout] { return openTarget(target, timeout); });
  }
  return openTarget(entry.target, timeout);
}

}  // namespace qz
