// The package's error numbers, shared by the platform layer (which returns
// them) and the frame (which raises them as RunTimeError), and the one map
// from an operating-system error to them.
#pragma once

namespace qz::err {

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

// The number for a failed open, read or write of a file (the state file, a
// client file, an output file being opened), from its errno: ENOENT 53,
// ENOTDIR 76, EACCES/EPERM/EROFS 70, ENAMETOOLONG/EINVAL 52, ENOSPC/EDQUOT 61,
// EIO 57, anything else 75.
int fromErrno(int errnoValue);

// The number for a write that an output device refused, from its errno: the
// printer's numbers, ENOSPC 27 (out of paper), anything else 25 (device
// fault). A device that stops taking bytes is 24, decided by the writer.
int deviceFaultFromErrno(int errnoValue);

// True for the printer's numbers (24 to 27).
inline bool isPrinterError(int number) { return number >= kDeviceTimeout && number <= kOutOfPaper; }

}  // namespace qz::err
