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
#include "platform/write_journal.h"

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

// Writes `bytes` whole into a new file created at `name` and syncs it
// (unless `sync` is none). False, with the errno in `error`, when it
// cannot; `created` says whether the file was made.
bool writeNewFile(const std::string& name, const std::string& bytes, Sync sync, int& error,
                  bool& created) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  created = fd >= 0;
  if (fd < 0) {
    error = errno;
    return false;
  }
  error = writeAll(fd, bytes);
  if (error == 0 && sync == Sync::files && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  return error == 0;
}

void syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

struct FileReplacement::Step {
  std::string target;
  std::string fresh;   // the new contents, until renamed into place
  std::string backup;  // a second name of the old file while the new goes in
  bool hadOld = false;
  bool created = false;     // fresh was made
  bool backupMade = false;  // backup names the old file
  bool placed = false;
};

FileReplacement::FileReplacement(const std::vector<FileContents>& files, const ReplaceOptions& options)
    : options_(options) {
  const std::string& journal = options.journalFolder;
  if (!journal.empty()) {
    for (const FileContents& file : files)
      if (folderOf(file.path) != journal) {
        prepared_ = failure("cannot write", file.path, EXDEV);  // the journal would not name it
        return;
      }
    // What a write killed before this one left is finished or undone first.
    const CutWriteRecovery recovery = finishCutWrite(journal);
    if (recovery.errorNumber != 0) {
      prepared_ = {recovery.errorNumber, recovery.detail};
      return;
    }
  }
  std::vector<JournalEntry> entries;
  for (const FileContents& file : files) {
    struct stat status;
    const bool found = ::lstat(file.path.c_str(), &status) == 0;
    if (found && S_ISDIR(status.st_mode)) {
      prepared_ = failure("cannot write", file.path, EISDIR);
      return;
    }
    Step step;
    step.target = file.path;
    step.fresh = unguessableNameBeside(file.path, "new");
    step.backup = unguessableNameBeside(file.path, "old");
    step.hadOld = found;
    entries.push_back({nameOf(step.target), nameOf(step.fresh), nameOf(step.backup), step.hadOld});
    steps_.push_back(std::move(step));
  }
  if (!journal.empty()) {
    // The intent first, whole: no new file exists without it. Not synced:
    // a kill does not lose it, and after a power cut with the journal lost
    // the old files are still in place (the commit below is synced).
    const std::string intent = journal + "/" + kIntentJournalName;
    int error = 0;
    bool created = false;
    if (!writeNewFile(intent, journalText(entries), Sync::none, error, created)) {
      if (created) ::unlink(intent.c_str());
      steps_.clear();
      prepared_ = failure("cannot write", intent, error);
      return;
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    Step& step = steps_[i];
    int error = 0;
    if (!writeNewFile(step.fresh, files[i].bytes, options.sync, error, step.created)) {
      undo();
      prepared_ = failure("cannot write", step.target, error);
      return;
    }
  }
}

FileReplacement::~FileReplacement() {
  if (!done_ && prepared_.ok()) undo();
}

// Puts back what the steps changed: the old files under their names, new
// files gone, then the journal (an intent by now: a kill meanwhile is
// undone the same way by the next that looks).
void FileReplacement::undo() {
  for (Step& step : steps_) {
    if (step.placed) {
      if (step.backupMade) {
        if (::rename(step.backup.c_str(), step.target.c_str()) == 0) step.backupMade = false;
      } else if (!step.hadOld) {
        ::unlink(step.target.c_str());
      }
    }
    if (step.created && !step.placed) ::unlink(step.fresh.c_str());
    if (step.backupMade) ::unlink(step.backup.c_str());
  }
  const std::string& journal = options_.journalFolder;
  if (!journal.empty()) {
    if (options_.sync == Sync::files) syncFolder(journal);
    ::unlink((journal + "/" + kIntentJournalName).c_str());
    if (options_.sync == Sync::files) syncFolder(journal);
  }
  done_ = true;
}

Status FileReplacement::putInPlace() {
  // The old files keep a second name until the new ones are all in place.
  for (Step& step : steps_) {
    if (!step.hadOld) continue;
    if (::link(step.target.c_str(), step.backup.c_str()) == 0) {
      step.backupMade = true;
    } else if (errno == EPERM || errno == EOPNOTSUPP || errno == EXDEV || errno == EMLINK) {
      // A file system without second names: each file is still replaced
      // whole, but a later failure cannot bring this one back.
    } else if (errno == ENOENT) {
      step.hadOld = false;  // gone meanwhile
    } else {
      const int error = errno;
      undo();
      return failure("cannot keep the old", step.target, error);
    }
  }
  const std::string& journal = options_.journalFolder;
  const std::string intent = journal + "/" + kIntentJournalName;
  const std::string commit = journal + "/" + kCommitJournalName;
  if (!journal.empty()) {
    // The point after which the new version stands.
    if (::rename(intent.c_str(), commit.c_str()) != 0) {
      const int error = errno;
      undo();
      return failure("cannot write", commit, error);
    }
    if (options_.sync == Sync::files) syncFolder(journal);
  }
  for (Step& step : steps_) {
    if (::rename(step.fresh.c_str(), step.target.c_str()) != 0) {
      const int error = errno;
      if (!journal.empty()) ::rename(commit.c_str(), intent.c_str());  // back to undoing
      undo();
      return failure("cannot write", step.target, error);
    }
    step.placed = true;
  }
  std::set<std::string> folders;
  for (Step& step : steps_) {
    if (step.backupMade) ::unlink(step.backup.c_str());
    folders.insert(folderOf(step.target));
  }
  if (options_.sync == Sync::files)
    for (const std::string& folder : folders) syncFolder(folder);
  // A commit that outlives a power cut finds nothing left to do.
  if (!journal.empty()) ::unlink(commit.c_str());
  done_ = true;
  return {};
}

Status replaceFiles(const std::vector<FileContents>& files, const ReplaceOptions& options) {
  FileReplacement replacement(files, options);
  if (!replacement.prepared().ok()) return replacement.prepared();
  return replacement.putInPlace();
}

Status replaceFiles(const std::vector<FileContents>& files, Sync sync) {
  return replaceFiles(files, ReplaceOptions{.sync = sync, .journalFolder = ""});
}

}  // namespace qz
