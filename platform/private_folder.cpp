#include "platform/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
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

std::string temporaryFolder() {
  std::error_code unusable;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(unusable);
  return unusable ? std::string("/tmp") : folder.string();
}

MadeFolder makePrivateFolder(const std::string& parent, std::string_view prefix) {
  std::string pattern = parent + "/" + std::string(prefix) + "XXXXXX";
  if (!::mkdtemp(pattern.data())) {
    const int error = errno;
    return {"", err::fromErrno(error), "cannot make a folder in " + parent + ": " + std::strerror(error),
            error};
  }
  return {pattern, 0, "", 0};
}

void removeFolderTree(const std::string& path) { [[maybe_unused]] const int error = removeEntryAt(AT_FDCWD, path); }

int removeEntryAt(int parentFd, const std::string& name) {
  const auto errorOf = [](int result) { return result == 0 ? 0 : errno; };
  struct stat entry{};
  if (::fstatat(parentFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(entry.st_mode)) return errorOf(::unlinkat(parentFd, name.c_str(), 0));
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
  for (const std::string& item : names)
    if (const int error = removeEntryAt(::dirfd(folder), item); error && !first) first = error;
  ::closedir(folder);
  if (const int error = errorOf(::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR)); error && !first) first = error;
  return first;
}

}  // namespace qz
