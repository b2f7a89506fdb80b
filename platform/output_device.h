// Output devices by name.
//
// "SCRN:" is the screen (standard output, CP437 shown as UTF-8; control
// bytes other than CR, LF, FF and tab shown as the code page's pictures,
// NUL dropped, so that nothing printed drives the terminal). A name
// ending in ":" is a printer, looked up in the device table named by
// $QZDEVICES (a JSON object from device name to a file path or to
// "|command"); its bytes go out unchanged. A command is started with the
// first byte, so a device given nothing runs none. An entry {"pdf": PATH or
// "|command"} takes rendered pages instead: each device opened gives one
// PDF, at its close (platform/pdf_printer.h). Any other name is a file,
// created or truncated (or added to, see FileOpening). Write errors map to
// the printer's error numbers: no progress for the timeout -> 24, ENOSPC ->
// 27, anything else -> 25; so do a close that fails and a command that
// exits with a status other than 0 or is killed. On a plain file (a name
// not ending in ":") a full disk is no paper: ENOSPC, EDQUOT and EFBIG (the
// file size limit) -> 61, disk full. "SCRN:" whose reader has
// gone (EPIPE) is no error number: the write says readerGone instead, as
// there is no printer to see to.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qz {

// The screen's device name; a name ending in ":" is a printer, any other a
// file.
inline constexpr char kScreenDevice[] = "SCRN:";

struct DeviceWrite {
  std::size_t accepted = 0;  // bytes the device took, from the first on
  int errorNumber = 0;       // 0 when it took them all or its reader is gone
  int osError = 0;           // the errno of the failed write, 0 for none
  // The screen's output went into a pipe whose reader has gone: not a fault
  // of a device, the end of the run.
  bool readerGone = false;
};

// How a close went: errorNumber 0 when all is well.
struct DeviceClose {
  int errorNumber = 0;
  std::string detail;
};

class OutputDevice {
 public:
  virtual ~OutputDevice() = default;
  // Sends the bytes; on a fault reports how many went out before it.
  virtual DeviceWrite write(std::string_view bytes) = 0;
  // Lets go of the device; whatever was sent stays sent. A second close
  // does nothing and reports nothing.
  virtual DeviceClose close() = 0;
  // The line width of a channel whose module sets none; 0 for no width.
  virtual int defaultLineWidth() const = 0;
};

struct OpenedDevice {
  std::unique_ptr<OutputDevice> device;  // null on failure
  int errorNumber = 0;
  std::string detail;
};

inline constexpr int kPrinterTimeoutMilliseconds = 10000;

// How a plain file name is opened: created or truncated, or (in a print run
// that has already started the file) created or added to.
enum class FileOpening { truncate, append };

OpenedDevice openOutputDevice(const std::string& name,
                              int timeoutMilliseconds = kPrinterTimeoutMilliseconds,
                              FileOpening fileOpening = FileOpening::truncate);

}  // namespace qz
