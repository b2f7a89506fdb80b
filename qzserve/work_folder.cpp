#include "qzserve/work_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "clientfiles/client_lock.h"
#include "description/description_error.h"
#include "platform/files.h"
#include "platform/private_folder.h"
#include "qzserve/archive_client.h"
#include "qzserve/content_hash.h"

namespace qz::serve {
namespace {

// How long a view or print waits for a run that writes the client's folder.
constexpr std::chrono::seconds kLockPatience{10};

// Copies `from` (open) into the new file `to`, adding its bytes to `hash`.
// Returns "" or what failed.
std::string copyInto(int from, const std::string& to, ContentHash& hash, long long& copied) {
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) return "cannot make " + to + ": " + std::strerror(errno);
  Status status = copyFileData(from, out, [&](std::string_view piece) {
    hash.add(piece);
    copied += static_cast<long long>(piece.size());
  });
  if (::close(out) != 0 && status.ok()) status.detail = "cannot write the copy: " + std::string(std::strerror(errno));
  return status.detail;
}

}  // namespace

ServerFolder::ServerFolder() {
  const MadeFolder made = makePrivateFolder(temporaryFolder(), "qzserve-");
  if (made.errorNumber != 0) throw std::runtime_error("cannot make a work folder: " + made.detail);
  path_ = made.path;
}

ServerFolder::~ServerFolder() { removeFolderTree(path_); }

std::string ServerFolder::newFolder(const std::string& prefix) const {
  const MadeFolder made = makePrivateFolder(path_, prefix + "-");
  if (made.errorNumber != 0) throw std::runtime_error(made.detail);
  return made.path;
}

ClientCopy copyClient(const ServerFolder& work, const std::string& archiveFolder, const ArchiveClient& client) {
  // Under the folder's read lock, as QZMAIN and the batch read it: the copy
  // is of one whole write, never half of one and half of the next.
  std::optional<run::ClientLock> lock;
  try {
    lock.emplace(archiveFolder + "/" + client.base, run::ClientAccess::readOnly, kLockPatience);
  } catch (const DescriptionError& problem) {
    return {"", "", "", problem.what(), !client.hasClientFiles()};
  }
  if (!lock->held())
    return {"", "", "", "another run is writing the client files; load the page again in a moment",
            !client.hasClientFiles()};
  ClientCopy copy;
  copy.folder = work.newFolder("copy");
  copy.base = copy.folder + "/" + kCopyBase;
  copy.description = !client.hasClientFiles();
  ContentHash hash;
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
      removeFolderTree(copy.folder);
      return {"", "", "", problem, copy.description};
    }
  }
  copy.hash = hash.hex();
  return copy;
}

}  // namespace qz::serve
