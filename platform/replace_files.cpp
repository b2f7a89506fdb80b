#include "platform/replace_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include "platform/error_numbers.h"
#include "platform/files.h"
#include "platform/path_names.h"

namespace qz {
namespace {

// A name beside `path` that no other program can guess: "." and the file's
// name, then 16 random hex digits.
std::string unguessableNameBeside(const std::string& path, const std::string& purpose) {
  unsigned char random[8] = {};
  std::size_t got = 0;
  while (got < sizeof random) {
    ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // leaves zeros: O_EXCL still refuses a planted file
    got += static_cast<std::size_t>(n);
  }
  char hex[17];
  for (std::size_t i = 0; i < sizeof random; ++i) std::snprintf(hex + 2 * i, 3, "%02x", random[i]);
  return besideOf(path, "." + nameOf(path) + "." + purpose + "." + hex);
}

Status failure(const std::string& what, const std::string& path, int error) {
  return {.errorNumber = err::fromErrno(error),
          .detail = what + " " + path + ": " + std::strerror(error)};
}

}  // namespace

NewFile createFileBeside(const std::string& target, const std::string& purpose, unsigned mode) {
  NewFile made;
  for (int attempt = 0; attempt < 8; ++attempt) {
    made.path = unguessableNameBeside(target, purpose);
    made.fd = ::open(made.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     static_cast<mode_t>(mode));
    if (made.fd >= 0) return made;
    if (errno != EEXIST) break;
  }
  made.osError = errno;
  made.path.clear();
  return made;
}

int moveIntoPlace(const std::string& fresh, const std::string& target) {
  struct stat old;
  if (::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
      if (::unlink(fresh.c_str()) == 0) return 0;
      // What was swapped out cannot go (it became a folder meanwhile?):
      // swapped back, and the plain rename says what it says.
      ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    }
    // A file system without the swap (EINVAL), or the old file gone
    // meanwhile (ENOENT): the plain rename.
  }
  return ::rename(fresh.c_str(), target.c_str()) == 0 ? 0 : errno;
}

namespace {

// Writes `bytes` whole into a new file at a fresh name beside `target` and
// syncs it (unless `sync` is none); on failure no file is left.
Status writeNewFile(const std::string& target, const std::string& bytes, Sync sync,
                    std::string& written) {
  const NewFile made = createFileBeside(target, "new");
  if (made.fd < 0) return failure("cannot write", target, made.osError);
  const std::string& name = made.path;
  const int fd = made.fd;
  int error = writeAll(fd, bytes);
  if (error == 0 && sync == Sync::files && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(name.c_str());
    return failure("cannot write", target, error);
  }
  written = name;
  return {};
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

struct Step {
  std::string target;
  std::string fresh;   // the new contents, until renamed into place
  std::string backup;  // a second name of the old file, "" when none
  bool hadOld = false;
  bool placed = false;
};

// Undoes what the steps did so far: the old files back under their names,
// new files gone.
void rollBack(std::vector<Step>& steps) {
  for (Step& step : steps) {
    if (step.placed) {
      if (!step.backup.empty()) {
        if (::rename(step.backup.c_str(), step.target.c_str()) == 0) step.backup.clear();
      } else if (!step.hadOld) {
        ::unlink(step.target.c_str());
      }
    }
    if (!step.fresh.empty() && !step.placed) ::unlink(step.fresh.c_str());
    if (!step.backup.empty()) ::unlink(step.backup.c_str());
  }
}

}  // namespace

Status replaceFiles(const std::vector<FileContents>& files, Sync sync) {
  std::vector<Step> steps;
  steps.reserve(files.size());
  for (const FileContents& file : files) {
    struct stat status;
    if (::lstat(file.path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
      rollBack(steps);
      return failure("cannot write", file.path, EISDIR);
    }
    Step step;
    step.target = file.path;
    Status written = writeNewFile(file.path, file.bytes, sync, step.fresh);
    if (!written.ok()) {
      rollBack(steps);
      return written;
    }
    steps.push_back(std::move(step));
  }
  // The old files keep a second name until the new ones are all in place.
  for (Step& step : steps) {
    const std::string backup = unguessableNameBeside(step.target, "old");
    if (::link(step.target.c_str(), backup.c_str()) == 0) {
      step.backup = backup;
      step.hadOld = true;
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
      // A file system without second names: each file is still replaced
      // whole, but a later failure cannot bring this one back.
      step.hadOld = true;
    } else if (errno != ENOENT) {
      const int error = errno;
      rollBack(steps);
      return failure("cannot keep the old", step.target, error);
    }
  }
  for (Step& step : steps) {
    if (::rename(step.fresh.c_str(), step.target.c_str()) != 0) {
      const int error = errno;
      rollBack(steps);
      return failure("cannot write", step.target, error);
    }
    step.placed = true;
  }
  std::set<std::string> folders;
  for (Step& step : steps) {
    if (!step.backup.empty()) ::unlink(step.backup.c_str());
    folders.insert(folderOf(step.target));
  }
  if (sync == Sync::files)
    for (const std::string& folder : folders) syncFolder(folder);
  return {};
}

}  // namespace qz
