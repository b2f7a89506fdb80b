#include "qzmain/run/device_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/device_table.h"
#include "platform/output_device.h"
#include "qzmain/run/stop_signals.h"

namespace qz::run {
namespace {

// The memory devices (/dev/null, /dev/zero, /dev/full): they keep nothing.
constexpr unsigned kMemoryDevicesMajor = 1;

// The file whose bytes the device is; "" for none to hold.
std::string heldPath(const std::string& device) {
  if (device.empty() || device == kScreenDevice) return "";
  if (device.back() != ':') return device;
  const PrinterEntry entry = lookUpPrinter(device);
  if (entry.errorNumber != 0 || entry.target.empty() || entry.target[0] == '|') return "";
  return entry.target;
}

// The file open for locking, or -1: one that is there read-only (or
// write-only, when that is all it allows), one that is not there created.
int openForLock(const std::string& path) {
  struct stat found;
  if (::stat(path.c_str(), &found) == 0) {
    if (S_ISFIFO(found.st_mode) || S_ISSOCK(found.st_mode) || S_ISDIR(found.st_mode)) return -1;
    if (S_ISCHR(found.st_mode) && major(found.st_rdev) == kMemoryDevicesMajor) return -1;
    const int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), O_RDONLY | flags);
    if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | flags);
    return fd;
  }
  if (errno != ENOENT) return -1;
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
}

}  // namespace

DeviceLock::DeviceLock(const std::string& device) {
  const std::string path = heldPath(device);
  if (path.empty()) return;
  fd_ = openForLock(path);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  std::fprintf(stderr, "QZMAIN: another run is printing into %s; waiting for it to end\n",
               path == device ? device.c_str() : (device + " (" + path + ")").c_str());
  // A run stopped while it waits (SIGTERM, SIGHUP) stops waiting.
  while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR && stopSignalSeen() == 0) {
  }
}

DeviceLock::~DeviceLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace qz::run
