#include "platform/pdf_printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/error_numbers.h"
#include "platform/files.h"
#include "platform/private_folder.h"
#include "platform/process.h"
#include "platform/result.h"

namespace qz {
namespace {

// A private file in the temporary folder ($TMPDIR or /tmp), mode 0600;
// -1 when none can be made.
int makePrivateFile(const std::string& prefix, const std::string& ending, std::string& path) {
  // mkostemps fills in the six X's in place, so `path` holds the real name afterwards. The length
  // passed tells it how many characters behind them to leave alone: 4 for ".pdf", 0 for none.
  path = temporaryFolder() + "/" + prefix + ".XXXXXX" + ending;
  return ::mkostemps(path.data(), static_cast<int>(ending.size()), O_CLOEXEC);
}

// Runs QZVIEW SPOOL -o PDF; a device fault when it did not make the PDF,
// with what went wrong (its own message when it gave one).
Status render(const std::string& spool, const std::string& pdf) {
  const std::string program = programFolder() + "/QZVIEW";
  if (::access(program.c_str(), X_OK) != 0) return {err::kDeviceFault, "no " + program + " to render the pages"};
  int messages[2];
  if (::pipe2(messages, O_CLOEXEC) != 0) return {err::kDeviceFault, "cannot start " + program};
  ProcessStart started = startProcess({.program = program,
                                       .argv = {program, spool, "-o", pdf},
                                       .input = Redirection::file("/dev/null"),
                                       .output = Redirection::file("/dev/null"),
                                       .errors = Redirection::descriptor(messages[1])});
  ::close(messages[1]);
  if (started.errorNumber != 0) {
    ::close(messages[0]);
    return {err::kDeviceFault, started.detail};
  }
  std::string said;
  char buffer[512];
  // The read returns 0 only once no write end is open, which is why the parent has closed its own
  // copy. Reading to the end before waiting also keeps a child with many messages from blocking on
  // a full pipe.
  for (ssize_t n; (n = ::read(messages[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    said.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(messages[0]);
  ProcessEnd end = waitProcess(started.pid);
  if (end.succeeded()) return {};
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  if (!said.empty()) return {err::kDeviceFault, said};
  return {err::kDeviceFault, program + " " + (end.errorNumber != 0 ? end.detail : endText(end))};
}

class PdfPrinter : public OutputDevice {
 public:
  PdfPrinter(int spoolFd, std::string spoolPath, std::function<OpenedDevice()> openTarget)
      : spoolFd_(spoolFd), spoolPath_(std::move(spoolPath)), openTarget_(std::move(openTarget)) {}
  // Finishes a device that was not closed explicitly. The result is dropped here, so a caller that
  // wants to hear of a failed print calls close itself.
  ~PdfPrinter() override { close(); }

  // The spool is a local file: it takes every byte at once or fails.
  DeviceWrite write(std::string_view bytes) override {
    DeviceWrite result;
    while (result.accepted < bytes.size()) {
      ssize_t n = ::write(spoolFd_, bytes.data() + result.accepted, bytes.size() - result.accepted);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        result.osError = n < 0 ? errno : 0;
        result.errorNumber = n < 0 ? err::deviceFaultFromErrno(errno) : err::kDeviceFault;
        return result;
      }
      result.accepted += static_cast<std::size_t>(n);
      spooled_ += static_cast<std::size_t>(n);
    }
    return result;
  }

  DeviceClose close() override {
    if (spoolFd_ < 0) return {};
    ::close(spoolFd_);
    // The descriptor doubles as the mark of an open device: with -1, a second close, such as the
    // destructor's, returns at once and prints nothing again.
    spoolFd_ = -1;
    DeviceClose closed = spooled_ > 0 ? print() : DeviceClose{};
    ::unlink(spoolPath_.c_str());
    return closed;
  }

  int defaultLineWidth() const override { return 80; }

 private:
  DeviceClose print() {
    std::string pdfPath;
    // Creating the file reserves its name; the descriptor is not needed, because QZVIEW is given
    // the path.
    int pdfFd = makePrivateFile("qzpages", ".pdf", pdfPath);
    if (pdfFd < 0)
      return {err::kDeviceFault, std::string("no temporary file for the PDF (") + std::strerror(errno) + ")"};
    ::close(pdfFd);
    DeviceClose closed = handOver(pdfPath);
    ::unlink(pdfPath.c_str());
    return closed;
  }

  DeviceClose handOver(const std::string& pdfPath) {
    const Status rendered = render(spoolPath_, pdfPath);
    if (!rendered.ok()) return {rendered.errorNumber, "the pages could not be rendered: " + rendered.detail};
    // A thousand pages, the most a preview holds, are far less.
    constexpr long long kMaxRenderedBytes = 1LL << 30;
    const WholeFile pdf = readDataFile(pdfPath, kMaxRenderedBytes, /*insideFolder=*/false, /*anyCase=*/false);
    if (pdf.errorNumber != 0) return {err::kDeviceFault, "cannot read the rendered pages " + pdfPath};
    const std::string& bytes = pdf.bytes;
    // A QZVIEW that ended well but left no whole PDF (an empty or a cut
    // file, or one that could not be read to its end) has printed nothing:
    // a fault, never a job of nothing.
    const std::size_t tail = bytes.size() > 1024 ? bytes.size() - 1024 : 0;
    if (!bytes.starts_with("%PDF-") || bytes.find("%%EOF", tail) == std::string::npos)
      return {err::kDeviceFault,
              "the rendered pages are not a whole PDF (" + std::to_string(bytes.size()) + " bytes)"};
    OpenedDevice target = openTarget_();
    if (!target.device) return {target.errorNumber, target.detail};
    DeviceWrite written = target.device->write(bytes);
    DeviceClose closed = target.device->close();
    if (written.errorNumber != 0)
      return {written.errorNumber, "the printer took " + std::to_string(written.accepted) + " of the PDF's " +
                                       std::to_string(bytes.size()) + " bytes"};
    return closed;
  }

  int spoolFd_;
  std::string spoolPath_;
  std::function<OpenedDevice()> openTarget_;
  // Bytes spooled over all writes; while it is 0, a close makes no PDF and does not open the
  // target.
  std::size_t spooled_ = 0;
};

}  // namespace

OpenedDevice openPdfPrinter(std::function<OpenedDevice()> openTarget) {
  OpenedDevice opened;
  std::string spoolPath;
  int spoolFd = makePrivateFile("qzspool", "", spoolPath);
  if (spoolFd < 0) {
    opened.errorNumber = err::kDeviceUnavailable;
    opened.detail = std::string("no temporary file to spool the pages (") + std::strerror(errno) + ")";
    return opened;
  }
  // From here the device owns the descriptor and the spool's name, and its close releases both.
  opened.device = std::make_unique<PdfPrinter>(spoolFd, std::move(spoolPath), std::move(openTarget));
  return opened;
}

}  // namespace qz
