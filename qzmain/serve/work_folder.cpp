/*
 * Makes a temporary folder that lives as long as its ServerFolder object, and copies one client's
 * archive files into a fresh subfolder of it. copyClient takes the file names from a listing's
 * ArchiveClient, opens each one in the archive and hands the descriptor to copyInto, which writes
 * the bytes and feeds the same bytes to one running hash. A file that fails undoes the whole copy,
 * and the reason comes back in the ClientCopy; a folder that cannot be made throws instead.
 */
#include "qzmain/serve/work_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/files.h"
#include "qzmain/serve/archive_client.h"
#include "qzmain/serve/content_hash.h"

namespace qz::serve {
namespace {

// Copies `from` (open) into the new file `to`, adding its bytes to `hash`.
// Returns "" or what failed.
std::string copyInto(int from, const std::string& to, ContentHash& hash, long long& copied) {
  // O_EXCL makes an existing name an error rather than overwriting it, and mode 0600 keeps the
  // copy to the server's own user.
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return "cannot make " + to + ": " + std::strerror(errno);
  char piece[65536];
  std::string problem;
  for (;;) {
    const ssize_t got = ::read(from, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      problem = std::string("cannot read it: ") + std::strerror(errno);
      break;
    }
    if (got == 0) break;
    hash.add({piece, static_cast<std::size_t>(got)});
    copied += got;
    // A write may take fewer bytes than it was given, so the loop goes on from `done` until the
    // whole piece is out.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, piece + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        problem = "cannot write " + to + ": " + std::strerror(errno);
        break;
      }
      done += put;
    }
    if (!problem.empty()) break;
  }
  // Closing can report a write that failed late; an earlier problem is kept, as it is the first
  // cause.
  if (::close(out) != 0 && problem.empty()) problem = "cannot write " + to + ": " + std::strerror(errno);
  return problem;
}

}  // namespace

ServerFolder::ServerFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the X's in place, so afterwards `pattern` holds the real name. An unset or
  // empty TMPDIR falls back to /tmp.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qzserve-XXXXXX";
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a work folder " + pattern + ": " + std::strerror(errno));
  path_ = pattern;
}

ServerFolder::~ServerFolder() { removeFolder(path_); }

std::string ServerFolder::newFolder(const std::string& prefix) const {
  std::string pattern = path_ + "/" + prefix + "-XXXXXX";
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a folder in " + path_ + ": " + std::strerror(errno));
  return pattern;
}

void removeFolder(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);  // removes links, never follows them
}

ClientCopy copyClient(const ServerFolder& work, const std::string& archiveFolder, const ArchiveClient& client) {
  ClientCopy copy;
  copy.folder = work.newFolder("copy");
  copy.base = copy.folder + "/" + kCopyBase;
  copy.description = !client.hasClientFiles();
  ContentHash hash;
  // The kinds go in enum order, so the same files give the same hash whatever order the folder
  // listed them in.
  for (std::size_t k = 0; k < kFileKinds; ++k) {
    const FileKind kind = static_cast<FileKind>(k);
    const auto& file = client.files[k];
    // Beside client files a description gives only the listing's names.
    if (!file || (kind == FileKind::description && !copy.description)) continue;
    const OpenedFile opened =
        openDataFile(archiveFolder + "/" + file->name, largestFile(kind), true, /*anyCase=*/false);
    std::string problem = opened.detail;
    if (opened.errorNumber == 0) {
      // Each file's kind before and its length after its bytes: no two
      // sets of files give one stream.
      hash.add(std::string(endingOf(kind)) + '\0');
      long long copied = 0;
      problem = copyInto(opened.fd, copy.base + std::string(endingOf(kind)), hash, copied);
      hash.add('\0' + std::to_string(copied) + '\0');
      ::close(opened.fd);
      if (!problem.empty()) problem = file->name + ": " + problem;
    }
    if (!problem.empty()) {
      // Files copied before the failing one go too: a caller gets a whole copy or none.
      removeFolder(copy.folder);
      return {"", "", "", problem, copy.description};
    }
  }
  copy.hash = hash.hex();
  return copy;
}

}  // namespace qz::serve
