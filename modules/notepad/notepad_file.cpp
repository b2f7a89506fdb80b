#include "modules/notepad/notepad_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "errors/run_time_error.h"
#include "frame/client_files.h"
#include "platform/files.h"

namespace qz {

std::unique_ptr<NotepadFile> NotepadFile::openIfPresent(const std::string& path) {
  // A regular file inside the client's folder, of bounded size: a pipe in
  // the notepad's place must not hold the module, nor a link lead it to
  // another's file (frame/client_files.h).
  OpenedFile opened = openDataFile(path, kMaxNotepadBytes, /*insideFolder=*/true);
  if (opened.osError == ENOENT) return nullptr;
  if (opened.osError != 0) throw RunTimeError(opened.errorNumber, "cannot open notepad " + path);
  if (opened.fd < 0) throw RunTimeError(opened.errorNumber, "notepad " + opened.detail);
  return std::make_unique<NotepadFile>(path, opened.fd);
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
