/*
 * Makes temporary folders that are locked by their owner, and clears away those whose owner has
 * ended. An OwnedFolder makes its folder, opens it and passes the descriptor to takeOwnership,
 * which locks it and then writes the mark. The sweep relies on that order: it empties a folder
 * only when the mark is there and the lock can be had. Removal comes down to removeEntryAt, which
 * works relative to open folders and calls itself for folders within.
 */
#include "platform/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/error_numbers.h"

namespace qz {
namespace {

int errorOf(int result) { return result == 0 ? 0 : errno; }

// The characters mkdtemp puts after a private folder's prefix.
constexpr std::size_t kUnguessableLength = 6;

// The names in the open folder `fd`, without "." and ".."; the folder is
// read whole before anything in it changes. `fd` stays open.
bool namesIn(int fd, std::vector<std::string>& names) {
  // closedir closes the descriptor it was given, so it gets a copy and the caller's stays open
  // with its lock. The copy shares the read position, hence the rewind.
  const int copy = ::dup(fd);
  if (copy < 0) return false;
  DIR* folder = ::fdopendir(copy);
  if (!folder) {
    ::close(copy);
    return false;
  }
  ::rewinddir(folder);
  while (const dirent* item = ::readdir(folder))
    if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
      names.emplace_back(item->d_name);
  ::closedir(folder);
  return true;
}

}  // namespace

std::string temporaryFolder() {
  std::error_code unusable;
  // A $TMPDIR that names no existing folder is an error here, and /tmp serves instead.
  const std::filesystem::path folder = std::filesystem::temp_directory_path(unusable);
  return unusable ? std::string("/tmp") : folder.string();
}

MadeFolder makePrivateFolder(const std::string& parent, std::string_view prefix) {
  std::string pattern = parent + "/" + std::string(prefix) + "XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    // Kept at once, as building the texts below may change errno.
    const int error = errno;
    return {"", err::fromErrno(error), "cannot make a folder in " + parent + ": " + std::strerror(error),
            error};
  }
  return {pattern, 0, "", 0};
}

OwnedFolder::OwnedFolder(const std::string& parent, std::string_view prefix)
    : made_(makePrivateFolder(parent, prefix)) {
  if (made_.errorNumber != 0) return;
  fd_ = ::open(made_.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  const int error = fd_ < 0 ? errno : takeOwnership(fd_);
  if (error != 0) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    removeFolderTree(made_.path);
    // The emptied path tells the destructor that there is nothing to remove or close.
    made_ = {"", err::fromErrno(error), "cannot lock a folder in " + parent + ": " + std::strerror(error), error};
  }
}

int takeOwnership(int fd) {
  while (::flock(fd, LOCK_EX) != 0)
    if (errno != EINTR) return errno;
  // The mark follows the lock: a sweep that sees a mark then finds the lock already held. The
  // other way round, a new folder would for a moment look abandoned. O_EXCL makes a second mark in
  // the same folder fail with EEXIST.
  const int mark = ::openat(fd, kOwnerMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (mark < 0) return errno;
  const std::string pid = std::to_string(::getpid()) + "\n";
  const bool written = ::write(mark, pid.data(), pid.size()) == static_cast<ssize_t>(pid.size());
  const int error = written ? 0 : (errno != 0 ? errno : EIO);
  ::close(mark);
  return error;
}

OwnedFolder::~OwnedFolder() {
  if (made_.path.empty()) return;
  // Removed while the lock is still held, so no sweep works on the folder at the same time.
  removeFolderTree(made_.path);
  ::close(fd_);
}

void removeAbandonedFolders(const std::string& parent, std::string_view prefix) {
  const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) return;
  std::vector<std::string> names;
  namesIn(parentFd, names);
  for (const std::string& name : names) {
    // "qzmain-run." has 11 characters, so only names of exactly 17 go on.
    if (!name.starts_with(prefix) || name.size() != prefix.size() + kUnguessableLength) continue;
    const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;  // a link, a file, another user's folder
    struct stat found{};
    std::vector<std::string> inside;
    // Held by its owner: flock refuses at once.
    struct stat mark{};
    // The lock comes after the cheaper checks and lasts until fd is closed, so two sweeps cannot
    // empty one folder together.
    if (::fstat(fd, &found) == 0 && found.st_uid == ::geteuid() &&
        ::fstatat(fd, kOwnerMarkName, &mark, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(mark.st_mode) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && namesIn(fd, inside)) {
      for (const std::string& item : inside) removeEntryAt(fd, item);
      ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR);
    }
    ::close(fd);
  }
  ::close(parentFd);
}

void removeAbandonedTemporaryFolders() {
  const std::string folder = temporaryFolder();
  removeAbandonedFolders(folder, kRunFolderPrefix);
  removeAbandonedFolders(folder, kServerFolderPrefix);
}

int removeEntryAt(int parentFd, const std::string& name) {
  struct stat entry{};
  if (::fstatat(parentFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(entry.st_mode)) return errorOf(::unlinkat(parentFd, name.c_str(), 0));
  // Should a link have replaced the folder since fstatat, O_NOFOLLOW makes this open fail.
  const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* folder = ::fdopendir(fd);
  if (!folder) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  // The names first: the folder is not changed while it is read.
  std::vector<std::string> names;
  while (const dirent* item = ::readdir(folder))
    if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) names.emplace_back(item->d_name);
  int first = 0;
  // A failure does not stop the loop. If one item gives EACCES, the folder's own ENOTEMPTY
  // afterwards does not replace it.
  for (const std::string& item : names)
    if (const int error = removeEntryAt(::dirfd(folder), item); error && !first) first = error;
  ::closedir(folder);
  if (const int error = errorOf(::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR)); error && !first) first = error;
  return first;
}

void removeFolderTree(const std::string& path) { [[maybe_unused]] const int error = removeEntryAt(AT_FDCWD, path); }

}  // namespace qz
