#include "qzmain/batch/work_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "errors/refusal.h"

namespace qz::batch {
namespace {

int errorOf(int result) { return result == 0 ? 0 : errno; }

// Removes the entry `name` of the folder open as `parent`, a folder with
// everything in it first. A link is removed as the entry it is, never
// followed. Returns 0 or the errno of the first failure.
int removeEntry(int parent, const char* name) {
  struct stat entry{};
  if (::fstatat(parent, name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(entry.st_mode)) return errorOf(::unlinkat(parent, name, 0));
  const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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
    if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
      names.emplace_back(item->d_name);
  int first = 0;
  for (const std::string& item : names)
    if (const int error = removeEntry(::dirfd(folder), item.c_str()); error && !first) first = error;
  ::closedir(folder);
  if (const int error = errorOf(::unlinkat(parent, name, AT_REMOVEDIR)); error && !first) first = error;
  return first;
}

// The client's folder, opened without following a link; -1 with errno.
int openClientFolder(int workFd, std::size_t client) {
  return ::openat(workFd, std::to_string(client).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

WorkFolder::WorkFolder(const std::string& outFolder) {
  outFd_ = ::open(outFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string pattern = outFolder + "/.qzbatch-XXXXXX";
  if (outFd_ < 0 || !::mkdtemp(pattern.data())) {
    const int error = errno;
    if (outFd_ >= 0) ::close(outFd_);
    throw Refusal("cannot make a work folder in " + outFolder + ": " + std::strerror(error));
  }
  path_ = pattern;
  name_ = pattern.substr(outFolder.size() + 1);
  workFd_ = ::openat(outFd_, name_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (workFd_ < 0) {
    const int error = errno;
    ::close(outFd_);
    throw Refusal("cannot open the work folder " + path_ + ": " + std::strerror(error));
  }
}

WorkFolder::~WorkFolder() {
  // The clients' folders are removed as each ends; what is left here is
  // what could not be removed, and stays for the user to see.
  ::close(workFd_);
  ::unlinkat(outFd_, name_.c_str(), AT_REMOVEDIR);
  ::close(outFd_);
}

std::string WorkFolder::makeClientFolder(std::size_t client, int& error) {
  const std::string name = std::to_string(client);
  if (const int removed = removeEntry(workFd_, name.c_str())) {
    error = removed;
    return "";
  }
  if ((error = errorOf(::mkdirat(workFd_, name.c_str(), 0700)))) return "";
  return path_ + "/" + name;
}

int WorkFolder::createFile(std::size_t client, const std::string& name, int& error) {
  const int folder = openClientFolder(workFd_, client);
  if (folder < 0) {
    error = errno;
    return -1;
  }
  const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  error = fd < 0 ? errno : 0;
  ::close(folder);
  return fd;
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
  return removeEntry(workFd_, std::to_string(client).c_str());
}

}  // namespace qz::batch
