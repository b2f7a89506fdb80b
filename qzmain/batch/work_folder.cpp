#include "qzmain/batch/work_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors/refusal.h"
#include "platform/error_numbers.h"
#include "platform/private_folder.h"

namespace qz::batch {
namespace {

int errorOf(int result) { return result == 0 ? 0 : errno; }

constexpr char kPrefix[] = ".qzbatch-";

// The client's folder, opened without following a link; -1 with errno.
int openClientFolder(int workFd, std::size_t client) {
  return ::openat(workFd, std::to_string(client).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

WorkFolder::WorkFolder(const std::string& outFolder) {
  // What batches that were killed left here goes first.
  removeAbandonedFolders(outFolder, kPrefix);
  outFd_ = ::open(outFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const MadeFolder made = outFd_ < 0 ? MadeFolder{"", 0, "", errno} : makePrivateFolder(outFolder, kPrefix);
  if (outFd_ < 0 || made.errorNumber != 0) {
    if (outFd_ >= 0) ::close(outFd_);
    throw Refusal("cannot make a work folder in " + outFolder + ": " + std::strerror(made.osError));
  }
  path_ = made.path;
  name_ = path_.substr(outFolder.size() + 1);
  workFd_ = ::openat(outFd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // The folder carries its owner (platform/private_folder.h) until the
  // batch ends; a later batch waits here only while it looks whether the
  // folder, still empty, is abandoned.
  const int owned = workFd_ < 0 ? errno : takeOwnership(workFd_);
  if (owned != 0) {
    const int error = owned;
    if (workFd_ >= 0) {
      ::close(workFd_);
      removeEntryAt(outFd_, name_);
    }
    ::close(outFd_);
    throw Refusal("cannot open the work folder " + path_ + ": " + std::strerror(error));
  }
}

WorkFolder::~WorkFolder() {
  // The clients' folders are removed as each ends; what is left here is
  // what could not be removed, and stays for the user to see.
  ::unlinkat(workFd_, kOwnerMarkName, 0);
  ::close(workFd_);
  ::unlinkat(outFd_, name_.c_str(), AT_REMOVEDIR);
  ::close(outFd_);
}

MadeFolder WorkFolder::makeClientFolder(std::size_t client) {
  const std::string name = std::to_string(client);
  int error = removeEntryAt(workFd_, name);
  if (error == 0) error = errorOf(::mkdirat(workFd_, name.c_str(), 0700));
  if (error != 0)
    return {"", err::fromErrno(error), "cannot make " + name + " in " + name_ + ": " + std::strerror(error), error};
  return {path_ + "/" + name, 0, "", 0};
}

OpenedFile WorkFolder::createFile(std::size_t client, const std::string& name) {
  const int folder = openClientFolder(workFd_, client);
  int fd = -1;
  if (folder >= 0) {
    fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    const int error = errno;
    ::close(folder);
    errno = error;
  }
  if (fd >= 0) return {fd, 0, "", 0};
  const int error = errno;
  return {-1, err::fromErrno(error), "cannot make " + name + " in " + name_ + ": " + std::strerror(error), error};
}

int WorkFolder::place(std::size_t client, const std::string& name, const std::string& finalName) {
  const int folder = openClientFolder(workFd_, client);
  if (folder < 0) return errno;
  const int error = errorOf(::renameat(folder, name.c_str(), outFd_, finalName.c_str()));
  ::close(folder);
  return error;
}

int WorkFolder::syncPlaced() { return errorOf(::fsync(outFd_)); }

int WorkFolder::removeClientFolder(std::size_t client) {
  return removeEntryAt(workFd_, std::to_string(client));
}

}  // namespace qz::batch
