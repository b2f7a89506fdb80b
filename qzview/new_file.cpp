#include "qzview/new_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "qzview/printed_pages.h"

namespace qz::view {
namespace {

std::string folderPart(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// "." and the name, then 16 random hex digits: a name no other program
// guesses (and O_EXCL refuses one planted there all the same).
std::string unguessableNameBeside(const std::string& path) {
  unsigned char random[8] = {};
  std::size_t got = 0;
  while (got < sizeof random) {
    const ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  char hex[17];
  for (std::size_t i = 0; i < sizeof random; ++i) std::snprintf(hex + 2 * i, 3, "%02x", random[i]);
  const std::string folder = folderPart(path);
  return folder + "." + path.substr(folder.size()) + ".new." + hex;
}

[[noreturn]] void fail(const std::string& what, int error) {
  throw PreviewError("cannot write " + what + ": " + std::strerror(error));
}

}  // namespace

NewFile::NewFile(const std::string& beside) {
  for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
    path_ = unguessableNameBeside(beside);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) fail(beside, errno);
  }
  if (fd_ < 0) fail(beside, EEXIST);
}

NewFile::NewFile(NewFile&& other) noexcept
    : path_(std::exchange(other.path_, std::string())), fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!path_.empty()) ::unlink(path_.c_str());
}

bool NewFile::write(const char* bytes, std::size_t size) {
  if (fd_ < 0 && error_ == 0) error_ = EBADF;
  std::size_t done = 0;
  while (error_ == 0 && done < size) {
    const ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error_ = errno;
    else done += static_cast<std::size_t>(n);
  }
  return error_ == 0;
}

void NewFile::close(const std::string& what) {
  int error = error_;
  if (fd_ < 0 && error == 0) error = EBADF;
  if (fd_ >= 0) {
    if (error == 0 && ::fsync(fd_) != 0) error = errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
  }
  if (error != 0) fail(what, error);
}

void NewFile::place(const std::string& target) {
  if (::rename(path_.c_str(), target.c_str()) != 0) fail(target, errno);
  path_.clear();
  const std::string folder = folderPart(target);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace qz::view
