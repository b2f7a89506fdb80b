#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "platform/error_numbers.h"
#include "platform/path_names.h"
#include "platform/text_case.h"

namespace qz {
namespace {

std::optional<std::string> sameNameOtherCase(const std::string& path) {
  const std::string name = nameOf(path);
  if (name.empty()) return std::nullopt;
  DIR* dir = ::opendir(folderOf(path).c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(dir)) {
    std::string candidate = entry->d_name;
    if (equalIgnoringCase(candidate, name) && (!best || candidate < *best)) best = candidate;
  }
  ::closedir(dir);
  if (!best) return std::nullopt;
  return besideOf(path, *best);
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
  // readlink neither terminates the text nor reports truncation, so a completely filled buffer may
  // hold a cut path and is resolved the slower way.
  if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer) || buffer[0] != '/') return realPath(link);
  return std::string(buffer, static_cast<std::size_t>(n));
}

// True when the file open at `fd` lies in `folder` or below it.
bool liesIn(int fd, const std::string& folder) {
  const std::optional<std::string> realFolder = realPath(folder);
  const std::optional<std::string> file = openedPath(fd);
  if (!realFolder || !file) return false;
  // The closing slash keeps a sibling out: with "/data/a" the prefix is "/data/a/", which
  // "/data/ab/x" does not start with. The root already ends in one.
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
    const std::string folder = folderOf(name);
    if (!liesIn(opened.fd, folder)) return refuse("leads out of its folder " + folder);
  }
  opened.size = info.st_size;
  return opened;
}

WholeFile readDataFile(const std::string& path, long long maxBytes, bool insideFolder, bool anyCase,
                       Beyond beyond) {
  const long long largest = beyond == Beyond::cut ? std::numeric_limits<long long>::max() : maxBytes;
  const OpenedFile opened = openDataFile(path, largest, insideFolder, anyCase);
  if (opened.fd < 0) return {{}, opened.errorNumber, opened.detail, opened.osError, false};
  WholeFile file;
  file.opened = true;
  // Room for one byte more than the file had when opened: a short read is
  // the end of a regular file, so one that did not grow takes one read.
  std::string& bytes = file.bytes;
  bytes.resize(static_cast<std::size_t>(std::clamp(opened.size, 0LL, std::min(maxBytes, 1LL << 24))) + 1);
  std::size_t done = 0;
  for (;;) {
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);  // it grew
    const ssize_t got = ::read(opened.fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      file = {{}, err::fromErrno(error), "cannot read " + path + ": " + std::strerror(error), error, true, false};
      break;
    }
    done += static_cast<std::size_t>(got);
    if (static_cast<long long>(done) > maxBytes && beyond == Beyond::cut) {
      done = static_cast<std::size_t>(maxBytes);
      file.cut = true;
      break;
    }
    if (static_cast<long long>(done) > maxBytes) {
      file = {{}, err::kPathFileAccess,
              path + " is larger than such a file can be (at most " + std::to_string(maxBytes) + " bytes)", 0,
              true};
      break;
    }
    if (got == 0 || done < bytes.size()) break;
  }
  if (file.errorNumber == 0) bytes.resize(done);
  ::close(opened.fd);
  return file;
}

int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return 0;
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
    if (const int error = writeAll(to, {piece, static_cast<std::size_t>(got)}); error != 0)
      return {err::fromErrno(error), std::string("cannot write the copy: ") + std::strerror(error)};
  }
}

std::string programFolder() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  std::string path(buffer, static_cast<std::size_t>(n));
  return folderOf(path);
}

}  // namespace qz
