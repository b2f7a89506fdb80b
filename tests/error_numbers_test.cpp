// The errno maps: a failed open or read of a file, and a write a device
// refused; and that the platform's output files and the frame's client files
// report the same failure by the same number.

#include <gtest/gtest.h>

#include <cerrno>

#include "frame/client_files.h"
#include "errors/run_time_error.h"
#include "platform/error_numbers.h"
#include "platform/output_device.h"
#include "tests/support/module_run.h"

namespace qz {
namespace {

using testing::ScratchClient;

// The same errno gives different numbers by where it arose: ENOSPC is a full disk for a file but
// missing paper for a device. The row for 0 shows what an errno without a number of its own falls
// back to.
TEST(ErrorNumbersTest, EachErrnoHasOneNumberForFilesAndOneForDevices) {
  struct Case {
    int errnoValue;
    int fileNumber;
    int deviceNumber;
  };
  const Case cases[] = {
      {ENOENT, err::kFileNotFound, err::kDeviceFault},
      {ENOTDIR, err::kPathNotFound, err::kDeviceFault},
      {EACCES, err::kPermissionDenied, err::kDeviceFault},
      {EPERM, err::kPermissionDenied, err::kDeviceFault},
      {EROFS, err::kPermissionDenied, err::kDeviceFault},
      {ENAMETOOLONG, err::kBadFileName, err::kDeviceFault},
      {EINVAL, err::kBadFileName, err::kDeviceFault},
      {ENOSPC, err::kDiskFull, err::kOutOfPaper},
      {EDQUOT, err::kDiskFull, err::kDeviceFault},
      {EIO, err::kDeviceIoError, err::kDeviceFault},
      {EPIPE, err::kPathFileAccess, err::kDeviceFault},
      {EISDIR, err::kPathFileAccess, err::kDeviceFault},
      {0, err::kPathFileAccess, err::kDeviceFault},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.errnoValue);
    EXPECT_EQ(err::fromErrno(test.errnoValue), test.fileNumber);
    EXPECT_EQ(err::deviceFaultFromErrno(test.errnoValue), test.deviceNumber);
  }
}

TEST(ErrorNumbersTest, PrinterNumbersAreTheTimeoutAndTheFaults) {
  // The range runs well past both ends, so 23 and 28 must be refused while 24 and 27 are taken.
  for (int number = 1; number < 100; ++number)
    EXPECT_EQ(err::isPrinterError(number), number >= 24 && number <= 27) << number;
}

TEST(ErrorNumbersTest, AnOutputFileAndAClientFileFailAlike) {
  ScratchClient client;
  client.writeFile("PLAIN", "x");
  // The first path fails because its folders do not exist, the second because PLAIN is a file and
  // cannot serve as a folder.
  const std::string paths[] = {client.path("no/such/folder/FILE"), client.path("PLAIN/FILE")};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    // Stays 0 unless the open throws. The check after the try block needs this, since two zeros
    // would otherwise pass as the same failure.
    int clientNumber = 0;
    try {
      RecordFile file(path, 512);
      ADD_FAILURE() << "opened";
    } catch (const RunTimeError& error) {
      clientNumber = error.number();
    }
    EXPECT_NE(clientNumber, 0);
    // The client file throws its number while the output device returns it, so the two are
    // compared as plain values.
    EXPECT_EQ(openOutputDevice(path).errorNumber, clientNumber);
  }
}

}  // namespace
}  // namespace qz
