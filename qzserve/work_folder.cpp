#include "qzserve/work_folder.h"

#include <chrono>
#include <optional>
#include <vector>

#include "clientfiles/client_copy.h"
#include "clientfiles/client_lock.h"
#include "errors/refusal.h"
#include "platform/private_folder.h"
#include "qzserve/archive_client.h"
#include "qzserve/content_hash.h"
#include "errors/run_time_error.h"

namespace qz::serve {
namespace {

// How long a view or print waits for a run that writes the client's folder.
constexpr std::chrono::seconds kLockPatience{10};

}  // namespace

ServerFolder::ServerFolder()
    // What killed servers and runs left there goes first.
    : folder_((removeAbandonedTemporaryFolders(), temporaryFolder()), kServerFolderPrefix) {
  if (folder_.made().errorNumber != 0) throw RunTimeError(folder_.made().errorNumber, "cannot make a work folder: " + folder_.made().detail);
  path_ = folder_.path();
}

ServerFolder::~ServerFolder() = default;

std::string ServerFolder::newFolder(const std::string& prefix) const {
  const MadeFolder made = makePrivateFolder(path_, prefix + "-");
  if (made.errorNumber != 0) throw RunTimeError(made.errorNumber, made.detail);
  return made.path;
}

ClientCopy copyClient(const ServerFolder& work, const std::string& archiveFolder, const ArchiveClient& client,
                      long long notepadLimit) {
  // Under the folder's read lock, as QZMAIN and the batch read it (and after
  // a write that was killed is made whole): the copy is of one whole write,
  // never half of one and half of the next.
  std::optional<ClientLock> lock;
  try {
    lock.emplace(archiveFolder + "/" + client.base, ClientAccess::readOnly, kLockPatience);
  } catch (const Refusal& problem) {
    return {"", "", "", problem.what(), !client.hasClientFiles()};
  }
  if (!lock->held())
    return {"", "", "", "another run is writing the client files; load the page again in a moment",
            !client.hasClientFiles()};
  ClientCopy copy;
  copy.folder = work.newFolder("copy");
  copy.base = copy.folder + "/" + kCopyBase;
  copy.description = !client.hasClientFiles();
  std::vector<CopiedFile> files;
  for (std::size_t k = 0; k < kFileKinds; ++k) {
    const FileKind kind = static_cast<FileKind>(k);
    const auto& file = client.files[k];
    // Beside client files a description gives only the listing's names.
    if (!file || (kind == FileKind::description && !copy.description)) continue;
    if (kind == FileKind::notepad && notepadLimit >= 0 && file->size > notepadLimit) {
      copy.notepadLeftOut = file->size;
      continue;
    }
    files.push_back({kind, file->name});
  }
  // Each file's kind before and its length after its bytes: no two sets of
  // files give one stream. A notepad left out counts by its signature.
  ContentHash hash;
  if (copy.notepadLeftOut > 0)
    hash.add(std::string(endingOf(FileKind::notepad)) + " left out" + '\0' + filesSignature(client) + '\0');
  const CopyWatch watch{
      .begin = [&](FileKind kind) { hash.add(std::string(endingOf(kind)) + '\0'); },
      .piece = [&](std::string_view piece) { hash.add(piece); },
      .end = [&](FileKind, long long copied) { hash.add('\0' + std::to_string(copied) + '\0'); }};
  if (const Status copied = copyClientFiles(archiveFolder, files, copy.folder, watch); !copied.ok()) {
    removeFolderTree(copy.folder);
    return {"", "", "", copied.detail, copy.description};
  }
  copy.hash = hash.hex();
  return copy;
}

}  // namespace qz::serve
