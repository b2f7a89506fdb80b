#include "qzserve/archive_listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <utility>

#include "clientfiles/client_folder.h"
#include "qzserve/archive_client.h"
#include "qzserve/html_text.h"
#include "errors/run_time_error.h"
#include "platform/text_case.h"

namespace qz::serve {
namespace {

std::int64_t nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The base of a JSON file that is no description: no file name holds it.
const std::string kNoClient(1, '\0');

std::string signatureOf(const ArchiveFile& file) {
  return file.name + '\0' + std::to_string(file.size) + '\0' + std::to_string(file.changed) + '\0' +
         std::to_string(file.fileNumber) + '\0' + std::to_string(file.inodeChanged) + '\0';
}

// A folder's state: what adding, removing or renaming an entry changes.
struct FolderStamp {
  std::int64_t changed = 0, inodeChanged = 0;
  unsigned long long device = 0, fileNumber = 0;
  bool operator==(const FolderStamp&) const = default;
};

FolderStamp stampOf(const std::string& folder) {
  struct stat info{};
  if (::stat(folder.c_str(), &info) != 0)
    throw RunTimeError(err::fromErrno(errno), "cannot read the archive " + folder + ": " + std::strerror(errno));
  return {nanoseconds(info.st_mtim), nanoseconds(info.st_ctim), static_cast<unsigned long long>(info.st_dev),
          static_cast<unsigned long long>(info.st_ino)};
}

std::int64_t wallClock() {
  struct timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return nanoseconds(now);
}

// A folder's times are those of a coarse clock, perhaps of another machine:
// a change this close to a reading may leave them as they were.
constexpr std::int64_t kTimesTellAfter = 2'000'000'000;
constexpr std::size_t kKeptDescriptionBases = 1 << 14;

// A folder held open, to state its entries by name.
class OpenFolder {
 public:
  explicit OpenFolder(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0)
      throw RunTimeError(err::fromErrno(errno), "cannot read the archive " + folder + ": " + std::strerror(errno));
  }
  ~OpenFolder() { ::close(fd_); }
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The file `name` of the folder open at `folderFd`, as a client's; nullopt
// when it is gone. A link is described by what it leads to; one leading
// nowhere, as the link itself (reading it is refused later, with the reason).
std::optional<ArchiveFile> fileAt(int folderFd, const std::string& name) {
  struct stat info{};
  if (::fstatat(folderFd, name.c_str(), &info, 0) != 0 &&
      ::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return ArchiveFile{name, static_cast<long long>(info.st_size), nanoseconds(info.st_mtim),
                     static_cast<unsigned long long>(info.st_ino), nanoseconds(info.st_ctim)};
}

}  // namespace

// One reading of the folder's entries, and what the folder was before it,
// with the folder it read held open to state the files it found.
struct Archive::Reading {
  explicit Reading(const std::string& folder)
      : began(Clock::now()), readAt(wallClock()), open(folder), stamp(stampOf(folder)), entries(folder) {}

  Clock::time_point began;  // the steady clock before it
  std::int64_t readAt;      // the wall clock before it, to compare with the folder's times
  OpenFolder open;
  FolderStamp stamp;
  ClientFolder entries;
  std::vector<ClientFileNames> clients = entries.clients();
};

// A listing, the signature of each of its clients' files, and when they
// were stated.
struct Archive::Snapshot {
  std::shared_ptr<const Listing> listing;
  std::vector<std::string> signatures;  // beside listing->clients
  std::shared_ptr<const Reading> reading;
  Clock::time_point began;
};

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
    throw RunTimeError(err::fromErrno(errno), "cannot open the archive " + folder_ + ": " + std::strerror(errno));
  if (!S_ISDIR(info.st_mode))
    throw RunTimeError(err::kPathFileAccess, "the archive " + folder_ + " is not a folder");
}

std::shared_ptr<const Archive::Reading> Archive::reading(Clock::time_point began) {
  // Valid: made after the call began, or the folder as it was before it
  // was read, long enough before for its times to tell.
  auto valid = [&](const std::shared_ptr<const Reading>& reading, const FolderStamp& now) {
    return reading && (reading->began >= began ||
                       (reading->stamp == now && now.changed < reading->readAt - kTimesTellAfter &&
                        now.inodeChanged < reading->readAt - kTimesTellAfter));
  };
  FolderStamp now = stampOf(folder_);
  {
    std::lock_guard lock(mutex_);
    if (valid(reading_, now)) return reading_;
  }
  std::lock_guard reading(readingMutex_);
  {
    std::lock_guard lock(mutex_);
    if (valid(reading_, now)) return reading_;  // read meanwhile
  }
  const auto fresh = std::make_shared<const Reading>(folder_);
  std::lock_guard lock(mutex_);
  reading_ = fresh;
  return fresh;
}

std::string Archive::descriptionBase(const ArchiveFile& file, const std::string& stem) {
  const std::string signature = signatureOf(file);
  {
    std::lock_guard lock(mutex_);
    if (auto it = descriptionBases_.find(signature); it != descriptionBases_.end()) return it->second;
  }
  FileBytes text = readArchiveFile(folder_, file.name, FileKind::description);
  bool notJson = false;
  std::optional<std::string> named;
  if (text.bytes) named = serve::descriptionBase(*text.bytes, file.name, notJson);
  // Unreadable or not JSON: a damaged client of the file's own name.
  if (!text.bytes || notJson) named = stem;
  std::lock_guard lock(mutex_);
  // Bounded: descriptions changed over and over are read again, not kept.
  if (descriptionBases_.size() >= kKeptDescriptionBases) descriptionBases_.clear();
  return descriptionBases_.emplace(signature, named.value_or(kNoClient)).first->second;
}

std::vector<ArchiveClient> Archive::clientsNow(const Reading& reading, const std::string* onlyKey) {
  // The descriptions, by the folded base they name, in byte order of
  // their file names.
  std::map<std::string, std::vector<std::pair<std::string, ArchiveFile>>> described;  // base named, file
  for (const std::string& name : reading.entries.jsonFiles()) {
    std::optional<ArchiveFile> file = fileAt(reading.open.fd(), name);
    if (!file) continue;
    std::string base = descriptionBase(*file, name.substr(0, name.size() - std::string_view(".json").size()));
    if (base == kNoClient || (onlyKey && lowerCase(base) != *onlyKey)) continue;
    described[lowerCase(base)].emplace_back(std::move(base), std::move(*file));
  }
  // A client with its client files stated: alone, as it may run on any core.
  auto stated = [&reading](const ClientFileNames& names) {
    ArchiveClient client;
    client.base = names.base;
    const std::pair<FileKind, const std::string*> kinds[] = {{FileKind::directory, &names.directory},
                                                             {FileKind::returnData, &names.returnData},
                                                             {FileKind::notepad, &names.notepad},
                                                             {FileKind::keptState, &names.keptState}};
    for (const auto& [kind, name] : kinds)
      if (!name->empty()) client.files[static_cast<std::size_t>(kind)] = fileAt(reading.open.fd(), *name);
    return client;
  };
  std::vector<ArchiveClient> clients;
  auto add = [&](ArchiveClient client) {
    // Of several descriptions, the first; one naming the base exactly
    // before it, unless the first's file name begins with the base.
    if (auto it = described.find(lowerCase(client.base)); it != described.end()) {
      auto& slot = client.files[static_cast<std::size_t>(FileKind::description)];
      for (const auto& [named, file] : it->second)
        if (!slot || (named == client.base && slot->name.compare(0, client.base.size(), client.base) != 0))
          slot = file;
      described.erase(it);
    }
    if (std::any_of(client.files.begin(), client.files.end(), [](const auto& file) { return file.has_value(); }))
      clients.push_back(std::move(client));
  };
  if (onlyKey) {
    if (std::optional<ClientFileNames> names = reading.entries.clientNamed(*onlyKey)) add(stated(*names));
  } else {
    // Thousands of files are stated on several cores.
    std::vector<ArchiveClient> all(reading.clients.size());
    const std::size_t workers =
        std::clamp<std::size_t>(all.size() / 1024, 1, std::max(1u, std::thread::hardware_concurrency()));
    auto work = [&](std::size_t worker) {
      for (std::size_t i = worker; i < all.size(); i += workers) all[i] = stated(reading.clients[i]);
    };
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
    work(0);
    for (std::thread& thread : threads) thread.join();
    for (ArchiveClient& client : all) add(std::move(client));
  }
  // What is left: clients of descriptions alone, named as the first names them.
  for (const auto& [key, files] : std::map(described)) add(stated(reading.entries.filesOf(files.front().first)));
  // Grouped without regard to case, no two clients have one base: find
  // relies on that.
  std::sort(clients.begin(), clients.end(),
            [](const ArchiveClient& a, const ArchiveClient& b) { return a.base < b.base; });
  return clients;
}

std::shared_ptr<const Listing> Archive::listing(std::chrono::milliseconds maxAge) {
  const Clock::time_point began = Clock::now();
  const std::shared_ptr<const Reading> current = reading(began);
  {
    std::lock_guard lock(mutex_);
    if (snapshot_ && snapshot_->reading == current && snapshot_->began >= began - maxAge) return snapshot_->listing;
  }
  std::lock_guard making(listingMutex_);
  std::shared_ptr<const Snapshot> last;
  {
    std::lock_guard lock(mutex_);
    if (snapshot_ && snapshot_->began >= began) return snapshot_->listing;  // made meanwhile
    last = snapshot_;
  }
  auto snapshot = std::make_shared<Snapshot>();
  snapshot->began = Clock::now();
  snapshot->reading = reading(began);
  std::vector<ArchiveClient> clients = clientsNow(*snapshot->reading, nullptr);
  for (const ArchiveClient& client : clients) snapshot->signatures.push_back(filesSignature(client));

  if (last && last->signatures == snapshot->signatures &&
      std::equal(clients.begin(), clients.end(), last->listing->clients.begin(), last->listing->clients.end(),
                 [](const ArchiveClient& a, const ArchiveClient& b) { return a.base == b.base; })) {
    snapshot->listing = last->listing;  // nothing changed
  } else {
    // A summary is kept while its client's files are as they were.
    std::map<std::string_view, std::size_t> before;  // by base, the index in last
    if (last)
      for (std::size_t i = 0; i < last->listing->clients.size(); ++i) before[last->listing->clients[i].base] = i;
    std::vector<std::size_t> toSummarize;
    for (std::size_t i = 0; i < clients.size(); ++i) {
      auto it = before.find(clients[i].base);
      if (it != before.end() && last->signatures[it->second] == snapshot->signatures[i])
        clients[i] = last->listing->clients[it->second];
      else
        toSummarize.push_back(i);
    }
    // The clients not seen before are read on every core: a first listing
    // of thousands reads them all.
    const std::size_t workers =
        std::clamp<std::size_t>(toSummarize.size() / 64, 1, std::max(1u, std::thread::hardware_concurrency()));
    summarized_ = 0;
    toSummarize_ = toSummarize.size();
    auto work = [&](std::size_t worker) {
      for (std::size_t i = worker; i < toSummarize.size() && !abandoned_; i += workers) {
        summarizeClient(folder_, clients[toSummarize[i]]);
        ++summarized_;
      }
    };
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
    work(0);
    for (std::thread& thread : threads) thread.join();
    if (abandoned_) throw RunTimeError(err::kIllegalFunctionCall, "the server is stopping");
    auto listing = std::make_shared<Listing>();
    listing->clients = std::move(clients);
    snapshot->listing = std::move(listing);
  }
  std::lock_guard lock(mutex_);
  snapshot_ = snapshot;
  return snapshot->listing;
}

std::optional<ArchiveClient> Archive::client(const std::string& base) {
  const std::string key = lowerCase(base);
  std::vector<ArchiveClient> found = clientsNow(*reading(Clock::now()), &key);
  if (found.empty() || found.front().base != base) return std::nullopt;
  ArchiveClient& client = found.front();
  std::shared_ptr<const Snapshot> last;
  {
    std::lock_guard lock(mutex_);
    last = snapshot_;
  }
  // The listing's summary while the files are as they were.
  if (last)
    if (const ArchiveClient* listed = last->listing->find(base))
      if (filesSignature(*listed) == filesSignature(client)) return *listed;
  summarizeClient(folder_, client);
  return client;
}

std::shared_ptr<const Listing> Archive::lastListing() {
  std::lock_guard lock(mutex_);
  return snapshot_ ? snapshot_->listing : nullptr;
}

std::pair<std::size_t, std::size_t> Archive::progress() const { return {summarized_.load(), toSummarize_.load()}; }

std::vector<ArchiveClient> Archive::clientsByBase(std::size_t first, std::size_t count, std::size_t& total) {
  std::vector<ArchiveClient> clients = clientsNow(*reading(Clock::now()), nullptr);
  total = clients.size();
  first = std::min(first, clients.size());
  std::vector<ArchiveClient> page(std::make_move_iterator(clients.begin() + static_cast<std::ptrdiff_t>(first)),
                                  std::make_move_iterator(clients.begin() + static_cast<std::ptrdiff_t>(
                                                                                std::min(clients.size(), first + count))));
  for (ArchiveClient& client : page) summarizeClient(folder_, client);
  return page;
}

void Archive::abandon() { abandoned_ = true; }

}  // namespace qz::serve
