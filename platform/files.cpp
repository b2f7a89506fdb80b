#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "platform/error_numbers.h"

namespace qz {
namespace {

std::optional<std::string> sameNameOtherCase(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return std::nullopt;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (candidate.size() == name.size() && ::strcasecmp(candidate.c_str(), name.c_str()) == 0 &&
        (!best || candidate < *best))
      best = candidate;
  }
  ::closedir(dir);
  if (!best) return std::nullopt;
  return (slash == std::string::npos ? std::string() : folder) + *best;
}

}  // namespace

OpenedFile openReadOnlyAnyCase(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const int error = errno;  // ENOENT too when the other name fails
  if (fd < 0 && error == ENOENT)
    if (auto other = sameNameOtherCase(path)) fd = ::open(other->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) return {fd, 0, {}, 0};
  return {-1, err::fromErrno(error), "cannot open " + path, error};
}

std::optional<std::string> resolveAnyCase(const std::string& path) {
  if (::access(path.c_str(), F_OK) == 0) return path;
  return sameNameOtherCase(path);
}

std::string programFolder() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace qz
