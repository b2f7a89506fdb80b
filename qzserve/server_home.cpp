/*
 * Prepares the server's private folder and replaces files whole. makeServerHome makes the folder
 * or narrows its mode, while writePrivateFile fills a .new file beside the target and renames it
 * into place, so a reader finds the old bytes or the new. writePrivateFile makes no folder: the
 * one in `path` must already exist.
 */
#include "qzserve/server_home.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "errors/refusal.h"
#include "qzserve/accounts/home_folder.h"
#include "errors/run_time_error.h"

namespace qz::serve {

std::string serverHomePath(const std::string& given) { return homeFolder(given); }

void makeServerHome(const std::string& home) {
  std::error_code problem;
  const std::filesystem::path parent = std::filesystem::path(home).parent_path();
  std::filesystem::create_directories(parent, problem);
  if (problem) throw RunTimeError(err::fromErrno(problem.value()), "cannot make " + parent.string() + ": " + problem.message());
  // Something already there passes here and is judged by lstat below, which does not follow a
  // symbolic link put in the home's place.
  if (::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST)
    throw RunTimeError(err::fromErrno(errno), "cannot make " + home + ": " + std::strerror(errno));
  struct stat seen{};
  if (::lstat(home.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode))
    throw Refusal(home + " is not a folder");
  // Whoever else could list it could not read its files, but need not know them.
  if ((seen.st_mode & 077) != 0 && ::chmod(home.c_str(), 0700) != 0)
    throw RunTimeError(err::fromErrno(errno), "cannot make " + home + " private: " + std::strerror(errno));
}

void writePrivateFile(const std::string& path, const std::string& bytes) {
  const std::string fresh = path + ".new";
  ::unlink(fresh.c_str());
  // O_EXCL insists on a new file, so a leftover's wider mode cannot carry over; that is why any
  // old .new file is unlinked first.
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw RunTimeError(err::fromErrno(errno), "cannot make " + fresh + ": " + std::strerror(errno));
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += static_cast<std::size_t>(put);
  }
  // Synced before the rename, so the final name does not come to stand for bytes not yet on disk.
  const bool whole = written == bytes.size() && ::fsync(fd) == 0;
  // Kept because close may change errno; after a whole write, the errno of the failed close or
  // rename is reported instead.
  const int error = errno;
  if (::close(fd) != 0 || !whole || ::rename(fresh.c_str(), path.c_str()) != 0) {
    const int why = whole ? errno : error;
    ::unlink(fresh.c_str());
    throw RunTimeError(err::fromErrno(why), "cannot write " + path + ": " + std::strerror(why));
  }
}

}  // namespace qz::serve
