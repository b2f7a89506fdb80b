#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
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

OpenedFile openAnyCase(const std::string& path, int flags, std::string* opened = nullptr) {
  int fd = ::open(path.c_str(), flags);
  const int error = errno;  // ENOENT too when the other name fails
  if (opened) *opened = path;
  if (fd < 0 && error == ENOENT)
    if (auto other = sameNameOtherCase(path)) {
      fd = ::open(other->c_str(), flags);
      if (opened) *opened = *other;
    }
  if (fd >= 0) return {fd, 0, {}, 0};
  return {-1, err::fromErrno(error), "cannot open " + path, error};
}

std::optional<std::string> realPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::nullopt;
  std::string result = resolved;
  std::free(resolved);
  return result;
}

// The path the system gives the file open at `fd`: already free of links
// and of "." and "..", so one readlink, not a walk of every part.
std::optional<std::string> openedPath(int fd) {
  char buffer[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer) || buffer[0] != '/') return realPath(link);
  return std::string(buffer, static_cast<std::size_t>(n));
}

// True when the file open at `fd` lies in `folder` or below it.
bool liesIn(int fd, const std::string& folder) {
  const std::optional<std::string> realFolder = realPath(folder);
  const std::optional<std::string> file = openedPath(fd);
  if (!realFolder || !file) return false;
  const std::string prefix = *realFolder == "/" ? "/" : *realFolder + "/";
  return file->starts_with(prefix);
}

}  // namespace

OpenedFile openReadOnlyAnyCase(const std::string& path) {
  return openAnyCase(path, O_RDONLY | O_CLOEXEC);
}

OpenedFile openDataFile(const std::string& path, long long maxBytes, bool insideFolder,
                        bool anyCase) {
  std::string name = path;
  // Not blocking: a pipe in the file's place must not hold the program
  // until someone writes to it. (On the regular file that is all it takes
  // the flag changes nothing, so it is left on.)
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK;
  // A file that is not a link lies in the folder its name is in; a link is
  // refused by the first open and followed by a second, then checked.
  const int firstFlags = insideFolder ? flags | O_NOFOLLOW : flags;
  auto openExact = [&](int how) {
    const int fd = ::open(path.c_str(), how);
    return fd >= 0 ? OpenedFile{fd, 0, {}, 0} : OpenedFile{-1, err::fromErrno(errno), "cannot open " + path, errno};
  };
  OpenedFile opened = anyCase ? openAnyCase(path, firstFlags, &name) : openExact(firstFlags);
  const bool link = insideFolder && opened.fd < 0 && opened.osError == ELOOP;
  if (link) {
    opened.fd = ::open(name.c_str(), flags);
    if (opened.fd >= 0) opened = {opened.fd, 0, {}, 0};
    else opened.osError = errno, opened.errorNumber = err::fromErrno(errno);
  }
  if (opened.fd < 0) return opened;
  auto refuse = [&](const std::string& why) {
    ::close(opened.fd);
    return OpenedFile{-1, err::kPathFileAccess, name + " " + why, 0};
  };
  struct stat info {};
  if (::fstat(opened.fd, &info) != 0) return refuse("cannot be examined");
  if (!S_ISREG(info.st_mode))
    return refuse(S_ISDIR(info.st_mode) ? "is a folder, not a file" : "is not a regular file");
  if (info.st_size > maxBytes)
    return refuse("is larger than such a file can be (" + std::to_string(info.st_size) +
                  " bytes, at most " + std::to_string(maxBytes) + ")");
  if (link) {
    const std::string::size_type slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : name.substr(0, slash));
    if (!liesIn(opened.fd, folder)) return refuse("leads out of its folder " + folder);
  }
  opened.size = info.st_size;
  return opened;
}

std::optional<std::string> resolveAnyCase(const std::string& path) {
  if (::access(path.c_str(), F_OK) == 0) return path;
  return sameNameOtherCase(path);
}

Status copyFileData(int from, int to, const std::function<void(std::string_view)>& seen) {
  const auto failed = [](const char* what) {
    const int error = errno;
    return Status{err::fromErrno(error), std::string(what) + std::strerror(error)};
  };
  char piece[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failed("cannot read it: ");
    if (got == 0) return {};
    if (seen) seen({piece, static_cast<std::size_t>(got)});
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, piece + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return failed("cannot write the copy: ");
      if (put == 0) return {err::fromErrno(ENOSPC), "cannot write the copy: it takes nothing"};
      done += put;
    }
  }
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
