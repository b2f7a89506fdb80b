// The one exception type by which a failing step reaches the module's error
// handler: the error's number in the package's numbering and the line label
// of the step that failed.
#pragma once

#include <stdexcept>
#include <string>

namespace qz {

// Error numbers the handlers and the platform layer use.
namespace err {
inline constexpr int kIllegalFunctionCall = 5;
inline constexpr int kOverflow = 6;
// A table of fixed size asked to hold more than it has room for.
inline constexpr int kSubscriptOutOfRange = 9;
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kPrinterFault = 26;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileName = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kPathFileAccess = 75;
inline constexpr int kPathNotFound = 76;

// The number for a failed open or read of a file, from its errno.
int fromErrno(int errnoValue);
// True for the printer's numbers (24 to 27).
inline bool isPrinterError(int number) { return number >= 24 && number <= 27; }
}  // namespace err

class RunTimeError : public std::runtime_error {
 public:
  // The line label is the one in force where the error is raised (see
  // LineLabel); `detail` says what failed, for the record on standard error.
  explicit RunTimeError(int number, const std::string& detail = {});

  int number() const { return number_; }
  int lineLabel() const { return lineLabel_; }

  // Set once a handler has offered its retry and the user declined, so that
  // an enclosing retry scope passes the error on instead of asking again.
  bool declined() const { return declined_; }
  void markDeclined() const { declined_ = true; }

 private:
  int number_;
  int lineLabel_;
  mutable bool declined_ = false;
};

// Attaches a line label to the steps run while it lives; errors raised in
// them carry it. Labels nest; the innermost holds.
class LineLabel {
 public:
  explicit LineLabel(int label);
  ~LineLabel();
  LineLabel(const LineLabel&) = delete;
  LineLabel& operator=(const LineLabel&) = delete;

  static int current();

 private:
  int previous_;
};

}  // namespace qz
