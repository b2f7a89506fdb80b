#include "qzmain/serve/archive_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "qzmain/serve/archive_client.h"
#include "qzmain/serve/html_text.h"

namespace qz::serve {
namespace {

// The kind of an archive file by its name's ending (any letter case), and
// its stem; nullopt for a file no client has.
std::optional<std::pair<FileKind, std::string>> kindOf(const std::string& name) {
  const std::string low = lowered(name);
  static const std::pair<std::string_view, FileKind> endings[] = {
      {".state.json", FileKind::savedState}, {".json", FileKind::description},
      {".for", FileKind::directory},         {".cli", FileKind::returnData},
      {".not", FileKind::notepad}};
  for (const auto& [ending, kind] : endings)
    if (low.size() > ending.size() && low.ends_with(ending))
      return std::pair{kind, name.substr(0, name.size() - ending.size())};
  return std::nullopt;
}

std::int64_t nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The base of a JSON file that is no description: no file name holds it.
const std::string kNoClient(1, '\0');

std::string signatureOf(const ArchiveFile& file) {
  return file.name + '\0' + std::to_string(file.size) + '\0' + std::to_string(file.changed) + '\0' +
         std::to_string(file.fileNumber) + '\0' + std::to_string(file.inodeChanged) + '\0';
}

}  // namespace

// A file as a client's: its stem (the description's base for a
// description) and the file.
struct Archive::Found {
  FileKind kind;
  std::string stem;
  ArchiveFile file;
};

std::string_view endingOf(FileKind kind) {
  static constexpr std::string_view endings[] = {".FOR", ".CLI", ".Not", ".state.json", ".json"};
  return endings[static_cast<std::size_t>(kind)];
}

std::string filesSignature(const ArchiveClient& client) {
  std::string signature;
  for (const auto& file : client.files) signature += file ? signatureOf(*file) : "-";
  return signature;
}

bool ArchiveClient::hasClientFiles() const {
  return file(FileKind::directory) || file(FileKind::returnData) || file(FileKind::notepad);
}

const ArchiveClient* Listing::find(std::string_view base) const {
  auto it = std::lower_bound(clients.begin(), clients.end(), base,
                             [](const ArchiveClient& client, std::string_view name) { return client.base < name; });
  return it != clients.end() && it->base == base ? &*it : nullptr;
}

Archive::Archive(std::string folder) : folder_(std::move(folder)) {
  struct stat info{};
  if (::stat(folder_.c_str(), &info) != 0)
    throw std::runtime_error("cannot open the archive " + folder_ + ": " + std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) throw std::runtime_error("the archive " + folder_ + " is not a folder");
}

std::vector<Archive::Found> Archive::readFolder(const std::string* onlyKey) {
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) throw std::runtime_error("cannot read the archive " + folder_ + ": " + std::strerror(errno));
  std::vector<Found> found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    auto kind = kindOf(name);
    if (!kind) continue;
    if (onlyKey && kind->first != FileKind::description && lowered(kind->second) != *onlyKey) continue;
    struct stat info{};
    // A link is described by what it leads to; one leading nowhere, as the
    // link itself (reading it is refused later, with the reason).
    if (::fstatat(::dirfd(dir), name.c_str(), &info, 0) != 0 &&
        ::fstatat(::dirfd(dir), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    found.push_back({kind->first, kind->second,
                     {name, static_cast<long long>(info.st_size), nanoseconds(info.st_mtim),
                      static_cast<unsigned long long>(info.st_ino), nanoseconds(info.st_ctim)}});
  }
  ::closedir(dir);
  // Byte order of the names: the first of several that differ in case wins.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.file.name < b.file.name; });

  // A description is grouped by the base it names.
  std::map<std::string, std::string> seenDescriptions;
  for (Found& item : found) {
    if (item.kind != FileKind::description) continue;
    const std::string signature = signatureOf(item.file);
    auto it = descriptionBases_.find(signature);
    if (it == descriptionBases_.end()) {
      FileBytes text = readArchiveFile(folder_, item.file.name, FileKind::description);
      bool notJson = false;
      std::optional<std::string> named;
      if (text.bytes) named = descriptionBase(*text.bytes, item.file.name, notJson);
      // Unreadable or not JSON: a damaged client of the file's own name.
      if (!text.bytes || notJson) named = item.stem;
      it = descriptionBases_.emplace(signature, named.value_or(kNoClient)).first;
    }
    seenDescriptions[signature] = it->second;
    item.stem = it->second;
  }
  // A whole listing keeps only what the folder still holds.
  if (!onlyKey) descriptionBases_ = std::move(seenDescriptions);
  std::erase_if(found, [onlyKey](const Found& item) {
    return item.stem == kNoClient || (onlyKey && lowered(item.stem) != *onlyKey);
  });
  return found;
}

std::pair<std::string, ArchiveClient> Archive::clientOf(const std::string& key, const std::vector<const Found*>& items) {
  ArchiveClient client;
  // The base: the first kind present, in the order of the modules' files.
  for (FileKind kind : {FileKind::returnData, FileKind::directory, FileKind::notepad, FileKind::savedState,
                        FileKind::description}) {
    for (const Found* item : items)
      if (item->kind == kind && client.base.empty()) client.base = item->stem;
  }
  for (std::size_t k = 0; k < kFileKinds; ++k) {
    for (const Found* item : items) {
      if (static_cast<std::size_t>(item->kind) != k) continue;
      auto& slot = client.files[k];
      if (!slot || (item->stem == client.base && slot->name.compare(0, client.base.size(), client.base) != 0))
        slot = item->file;
    }
  }
  return {key + '\0' + filesSignature(client), client};
}

std::shared_ptr<const Listing> Archive::listing(std::chrono::milliseconds maxAge) {
  std::lock_guard lock(mutex_);
  const auto now = std::chrono::steady_clock::now();
  if (last_ && now - readAt_ < maxAge) return last_;

  const std::vector<Found> found = readFolder(nullptr);
  std::map<std::string, std::vector<const Found*>> groups;
  for (const Found& item : found) groups[lowered(item.stem)].push_back(&item);

  auto listing = std::make_shared<Listing>();
  std::vector<std::pair<std::string, std::size_t>> toSummarize;  // signature, index
  std::map<std::string, ArchiveClient> seen;  // what known_ keeps: this listing's
  for (const auto& [key, items] : groups) {
    auto [signature, client] = clientOf(key, items);
    if (auto it = known_.find(signature); it != known_.end()) {
      listing->clients.push_back(it->second);
      seen[signature] = it->second;
    } else {
      listing->clients.push_back(std::move(client));
      toSummarize.emplace_back(signature, listing->clients.size() - 1);
    }
  }

  // The clients not seen before are read on every core: a first listing of
  // thousands reads them all.
  const std::size_t workers =
      std::clamp<std::size_t>(toSummarize.size() / 64, 1, std::max(1u, std::thread::hardware_concurrency()));
  auto work = [&](std::size_t worker) {
    for (std::size_t i = worker; i < toSummarize.size(); i += workers)
      summarizeClient(folder_, listing->clients[toSummarize[i].second]);
  };
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
  work(0);
  for (std::thread& thread : threads) thread.join();
  for (const auto& [signature, index] : toSummarize) seen[signature] = listing->clients[index];
  known_ = std::move(seen);

  // Grouped without regard to case, no two clients have one base: find
  // relies on that.
  std::sort(listing->clients.begin(), listing->clients.end(),
            [](const ArchiveClient& a, const ArchiveClient& b) { return a.base < b.base; });
  last_ = listing;
  readAt_ = now;
  return last_;
}

std::optional<ArchiveClient> Archive::client(const std::string& base) {
  std::lock_guard lock(mutex_);
  const std::string key = lowered(base);
  const std::vector<Found> found = readFolder(&key);
  std::vector<const Found*> items;
  for (const Found& item : found) items.push_back(&item);
  if (items.empty()) return std::nullopt;
  auto [signature, client] = clientOf(key, items);
  if (client.base != base) return std::nullopt;
  if (auto it = known_.find(signature); it != known_.end()) return it->second;
  summarizeClient(folder_, client);
  known_[signature] = client;
  return client;
}

}  // namespace qz::serve
