/*
 * Settles where the server's folder is, makes it private, and replaces files whole. `homeFolder`
 * just computes a path and touches no disk; `makeHome` must have run on that path before the
 * database in it is opened, since opening creates the file but not its folder.
 */
#include "qzserve/accounts/home_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "errors/refusal.h"
#include "errors/run_time_error.h"
#include "platform/error_numbers.h"
#include "platform/files.h"

namespace qz::serve {

std::string homeFolder(const std::string& given) {
  if (!given.empty()) return std::filesystem::absolute(given).lexically_normal().string();
  // A relative XDG_STATE_HOME is ignored and the choice falls through to HOME.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
    return std::string(state) + "/qzserve";
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw Refusal("HOME is not set: name the server's folder with --home DIR");
  return std::string(home) + "/.local/state/qzserve";
}

void makeHome(const std::string& home) {
  std::error_code problem;
  const std::filesystem::path parent = std::filesystem::path(home).parent_path();
  std::filesystem::create_directories(parent, problem);
  if (problem)
    throw RunTimeError(err::fromErrno(problem.value()), "cannot make " + parent.string() + ": " + problem.message());
  // An existing entry is no error yet; the lstat below decides whether it is a folder, and refuses
  // a symbolic link even to one.
  if (::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST)
    throw RunTimeError(err::fromErrno(errno), "cannot make " + home + ": " + std::strerror(errno));
  struct stat seen{};
  if (::lstat(home.c_str(), &seen) != 0 || !S_ISDIR(seen.st_mode)) throw Refusal(home + " is not a folder");
  // Whoever else could list it could not read its files, but need not know them.
  if ((seen.st_mode & 077) != 0 && ::chmod(home.c_str(), 0700) != 0)
    throw RunTimeError(err::fromErrno(errno), "cannot make " + home + " private: " + std::strerror(errno));
}

void writePrivateFile(const std::string& path, const std::string& bytes) {
  // The new file lies beside the old one because rename cannot cross file systems; a leftover from
  // an interrupted run is removed first, or O_EXCL would fail on it.
  const std::string fresh = path + ".new";
  ::unlink(fresh.c_str());
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw RunTimeError(err::fromErrno(errno), "cannot make " + fresh + ": " + std::strerror(errno));
  int error = writeAll(fd, bytes);
  // Synced before the rename, so that the final name does not come to stand for bytes not yet on
  // disk. The first error is the one kept and reported.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(fresh.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(fresh.c_str());
    throw RunTimeError(err::fromErrno(error), "cannot write " + path + ": " + std::strerror(error));
  }
}

std::string databasePath(const std::string& home) { return home + "/qzserve.db"; }

}  // namespace qz::serve
