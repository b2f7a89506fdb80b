/*
 * One descriptor and one path pass through write, close and place, in that order. A failed write
 * is only remembered in error_, which stops later writes and is thrown by close. The destructor
 * removes whatever was not placed.
 */
#include "qzview/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/replace_files.h"
#include "qzview/printed_pages.h"
#include "platform/path_names.h"
#include "platform/files.h"

namespace qz::view {
namespace {

[[noreturn]] void fail(const std::string& what, int error) {
  throw PreviewError("cannot write " + what + ": " + std::strerror(error));
}

}  // namespace

NewFile::NewFile(const std::string& beside) {
  const qz::NewFile made = createFileBeside(beside, "new");
  if (made.fd < 0) fail(beside, made.osError);
  path_ = made.path;
  fd_ = made.fd;
}

// The source is left with no descriptor and no path, so its destructor touches nothing.
NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::exchange(other.path_, std::string())), fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool NewFile::write(const char* bytes, std::size_t size) {
  if (fd_ < 0 && error_ == 0) error_ = EBADF;
  if (error_ == 0) error_ = writeAll(fd_, {bytes, size});
  return error_ == 0;
}

void NewFile::close(const std::string& what) {
  int error = error_;
  if (fd_ < 0 && error == 0) error = EBADF;
  if (fd_ >= 0) {
    if (error == 0 && ::fsync(fd_) != 0) error = errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    // Reset even when close failed, so the destructor cannot close a number since reused.
    fd_ = -1;
  }
  if (error != 0) fail(what, error);
}

void NewFile::place(const std::string& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) fail(target, errno);
  // Cleared only after the rename succeeds; when it fails, the destructor still removes the new
  // file.
  path_.clear();
  const int fd = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace qz::view
