/*
 * Copies files one after another in the order given, each through copyOne, which opens the source
 * before it makes the target and shows the watcher the pieces as they pass. The first Status that
 * is not ok ends the loop.
 */
#include "clientfiles/client_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error_numbers.h"
#include "platform/files.h"

namespace qz {
namespace {

Status copyOne(const std::string& fromFolder, const CopiedFile& file, const std::string& to, const CopyWatch& watch) {
  const OpenedFile opened =
      openDataFile(fromFolder + "/" + file.name, largestFile(file.kind), /*insideFolder=*/true, /*anyCase=*/false);
  if (opened.errorNumber != 0) return {opened.errorNumber, opened.detail};
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    // Saved at once, because the close below may change errno.
    const int error = errno;
    ::close(opened.fd);
    return {err::fromErrno(error), file.name + ": cannot make " + to + ": " + std::strerror(error)};
  }
  if (watch.begin) watch.begin(file.kind);
  long long copied = 0;
  Status status = copyFileData(opened.fd, out, [&](std::string_view piece) {
    if (watch.piece) watch.piece(piece);
    copied += static_cast<long long>(piece.size());
  });
  // A write error may surface only at close, so its result counts too, but it does not replace an
  // earlier failure. The call stands first in the condition so that the file is closed either way.
  if (::close(out) != 0 && status.ok())
    status = {err::fromErrno(errno), "cannot write the copy: " + std::string(std::strerror(errno))};
  ::close(opened.fd);
  // Runs after a failed copy as well, with the bytes counted so far.
  if (watch.end) watch.end(file.kind, copied);
  if (!status.ok()) status.detail = file.name + ": " + status.detail;
  return status;
}

}  // namespace

Status copyClientFiles(const std::string& fromFolder, const std::vector<CopiedFile>& files,
                       const std::string& toFolder, const CopyWatch& watch) {
  for (const CopiedFile& file : files) {
    const std::string to = toFolder + "/" + kCopyBase + std::string(endingOf(file.kind));
    if (Status copied = copyOne(fromFolder, file, to, watch); !copied.ok()) return copied;
  }
  return {};
}

}  // namespace qz
