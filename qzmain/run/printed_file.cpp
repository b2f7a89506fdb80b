#include "qzmain/run/printed_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors/run_time_error.h"
#include "platform/error_numbers.h"

namespace qz::run {

PrintedFile::~PrintedFile() {
  if (fd_ >= 0) ::close(fd_);
}

void PrintedFile::start(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd_ < 0)
    throw RunTimeError(err::fromErrno(errno), "cannot create the output file " + path + ": " + std::strerror(errno));
}

void PrintedFile::moduleEnded() {
  // Only a start: the system writes while the next module runs. A file
  // system without it loses nothing, the sync at the end does it all.
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void PrintedFile::sync() {
  if (fd_ < 0 || synced_) return;
  synced_ = true;
  ::fsync(fd_);
}

}  // namespace qz::run
