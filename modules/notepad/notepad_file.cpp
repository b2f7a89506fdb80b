#include "modules/notepad/notepad_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "errors/run_time_error.h"
#include "frame/client_files.h"
#include "platform/files.h"

namespace qz {

NotepadFile::NotepadFile(const std::string& path) : path_(path) {
  // A regular file inside the client's folder, of bounded size: a pipe in
  // the notepad's place must not hold the module, nor a link lead it to
  // another's file (frame/client_files.h).
  OpenedFile opened = openDataFile(path, kMaxNotepadBytes, /*insideFolder=*/true);
  if (opened.osError == ENOENT) throw RunTimeError(err::kFileNotFound, "no notepad " + path);
  if (opened.osError != 0) throw RunTimeError(opened.errorNumber, "cannot open notepad " + path);
  if (opened.fd < 0) throw RunTimeError(opened.errorNumber, "notepad " + opened.detail);
  fd_ = opened.fd;
}

NotepadFile::~NotepadFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool NotepadFile::refill() {
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
    if (n > 0) {
      position_ = 0;
      filled_ = static_cast<std::size_t>(n);
      nextCarriageReturn_ = nextLineFeed_ = kUnknown;
      return true;
    }
    if (n == 0) return false;
    if (errno != EINTR) throw RunTimeError(err::fromErrno(errno), "cannot read notepad " + path_);
  }
}

const char* NotepadFile::nextEnd(char lineEnd, std::size_t& found) {
  // Searched again only once the position has passed the last one found,
  // so that a file without this character is scanned once, not per line.
  if (found == kUnknown || found < position_) {
    const void* at = std::memchr(buffer_.data() + position_, lineEnd, filled_ - position_);
    found = at ? static_cast<std::size_t>(static_cast<const char*>(at) - buffer_.data()) : filled_;
  }
  return buffer_.data() + found;
}

std::optional<LinePiece> NotepadFile::next() {
  for (;;) {
    if (position_ == filled_ && !refill()) {
      if (!insideLine_) return std::nullopt;
      insideLine_ = false;  // the last line had no line end of its own
      return LinePiece{{}, true};
    }
    const char* begin = buffer_.data() + position_;
    const char* end = buffer_.data() + filled_;
    if (afterCarriageReturn_) {
      afterCarriageReturn_ = false;
      if (*begin == '\n') {
        ++position_;
        continue;
      }
    }
    const char* stop = std::min(nextEnd('\r', nextCarriageReturn_), nextEnd('\n', nextLineFeed_));
    const std::string_view bytes(begin, static_cast<std::size_t>(stop - begin));
    if (stop == end) {
      position_ = filled_;
      if (bytes.empty()) continue;
      insideLine_ = true;
      return LinePiece{bytes, false};
    }
    afterCarriageReturn_ = *stop == '\r';
    position_ += bytes.size() + 1;
    insideLine_ = false;
    return LinePiece{bytes, true};
  }
}

}  // namespace qz
