/*
 * Turns errno values into the package's error numbers and keeps one process-wide current label,
 * which a LineLabel sets and later puts back and a RunTimeError copies when it is built.
 */
#include "frame/run_time_error.h"

#include <cerrno>

namespace qz {
namespace {
int currentLabel = 0;
}

int err::fromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case ENOTDIR: return kPathNotFound;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EIO: return kDeviceIoError;
    // Any errno not listed above, such as EISDIR, becomes 75.
    default: return kPathFileAccess;
  }
}

RunTimeError::RunTimeError(int number, const std::string& detail)
    : std::runtime_error(detail.empty() ? "error " + std::to_string(number) : detail),
      number_(number),
      lineLabel_(currentLabel) {}

LineLabel::LineLabel(int label) : previous_(currentLabel) { currentLabel = label; }
LineLabel::~LineLabel() { currentLabel = previous_; }
int LineLabel::current() { return currentLabel; }

}  // namespace qz
