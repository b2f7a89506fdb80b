/*
 * Maps errno values to the package's numbers in two ways, by what failed: ENOSPC is 61 for a file
 * but 27 for a device. Callers pass in the errno they saved.
 */
#include "platform/error_numbers.h"

#include <cerrno>

namespace qz::err {

int fromErrno(int errnoValue) {
  switch (errnoValue) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL: return kBadFileName;
    case ENOSPC:
    case EDQUOT: return kDiskFull;
    case EIO: return kDeviceIoError;
    default: return kPathFileAccess;
  }
}

int deviceFaultFromErrno(int errnoValue) {
  return errnoValue == ENOSPC ? kOutOfPaper : kDeviceFault;
}

}  // namespace qz::err
