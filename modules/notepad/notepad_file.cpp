#include "modules/notepad/notepad_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors/run_time_error.h"
#include "platform/files.h"

namespace qz {

NotepadFile::NotepadFile(const std::string& path) : path_(path) {
  const std::string name = resolveAnyCase(path).value_or(std::string());
  if (name.empty()) throw RunTimeError(err::kFileNotFound, "no notepad " + path);
  // Not blocking: a pipe in the notepad's place must not hold the module
  // until someone writes to it.
  fd_ = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw RunTimeError(err::fromErrno(errno), "cannot open notepad " + name);
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw RunTimeError(err::kPathFileAccess, "notepad " + name + " is not a file");
  }
}

NotepadFile::~NotepadFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string_view> NotepadFile::next() {
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) return std::string_view(buffer_.data(), static_cast<std::size_t>(n));
    if (n == 0) return std::nullopt;
    if (errno != EINTR) throw RunTimeError(err::fromErrno(errno), "cannot read notepad " + path_);
  }
}

}  // namespace qz
