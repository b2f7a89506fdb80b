// The archive: the clients in a folder of client files, as the server
// lists them. The folder is only ever read.
//
// A client is a base name and the files that have it, in any letter case
// of the name: its client files as the batch finds them and the modules
// open them (clientfiles/client_folder.h: <base>.FOR, <base>.CLI, <base>.Not and
// the kept state values <base>.state.json), and a description <name>.json
// whose "client" (or own name) is the base in any letter case. A client with
// client files is named as they are; one of a description alone as the
// description names it, of several the first in byte order of their file
// names (beside client files, one naming the base exactly is taken first).
// A JSON file that is no description (a device table) is not a client; one
// that is not JSON at all is listed as a damaged client. Clients come in
// byte order of their base.
//
// A
// client's summary (qzserve/archive_client.h) is made again only when
// one of its files changed (its name, size, file number or times of change).
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "description/file_kinds.h"

namespace qz::serve {

// A client's files by kind (description/file_kinds.h); a copy in the
// server's work folder takes its kind's ending.
using qz::FileKind;

struct ArchiveFile {
  std::string name;  // in the archive folder, as read from it
  long long size = 0;
  std::int64_t changed = 0;  // the time of its last change, in nanoseconds
  // What no write leaves as it was, whatever it does to `changed`: the
  // file's number and the time its inode last changed.
  unsigned long long fileNumber = 0;
  std::int64_t inodeChanged = 0;
};


struct ArchiveClient {
  std::string base;
  std::array<std::optional<ArchiveFile>, kFileKinds> files;

  // The summary (archive_client.h).
  std::string names;                // "" when none are kept
  std::string number;               // the taxpayer's identifying number
  std::vector<std::string> forms;   // the forms a print prints, by title, in print order (modules/registry.h)
  bool hasNotepad = false;
  std::int64_t changed = 0;         // the latest of its files', in nanoseconds
  std::string damage;               // why its files are unusable; "" when they are not
  std::string warning;              // what looks wrong in them; "" when nothing does

  const std::optional<ArchiveFile>& file(FileKind kind) const {
    return files[static_cast<std::size_t>(kind)];
  }
  // Whether it has client files, not a description only.
  bool hasClientFiles() const;
};

// The name, size, file number and times of each of the client's files: the
// same while no file was written, renamed or replaced.
std::string filesSignature(const ArchiveClient& client);

struct Listing {
  std::vector<ArchiveClient> clients;  // by base, byte order
  // The client of exactly that base, or null.
  const ArchiveClient* find(std::string_view base) const;
};

class Archive {
 public:
  // `folder` must be a folder that can be read: throws RunTimeError
  // saying why not.
  explicit Archive(std::string folder);

  const std::string& folder() const { return folder_; }

  // The listing as the folder is now, its files' states taken after the
  // call began (or at most `maxAge` before it). The folder's entries are
  // read again only when the folder changed (its times of change or file
  // number; also while it changed too recently for its times to tell);
  // each client is summarized again only when its files changed. Safe from
  // many threads: a listing at hand is taken without waiting, and calls
  // that need a new one share one made after they began. Throws
  // RunTimeError when the folder cannot be read.
  std::shared_ptr<const Listing> listing(std::chrono::milliseconds maxAge);

  // The client of exactly that base as its files are now (a file added or
  // gone since the last listing seen), stating only its own files and the
  // descriptions; nullopt when the folder has no such client. Throws as
  // listing does.
  std::optional<ArchiveClient> client(const std::string& base);

  // The last listing made, without reading anything; null before the
  // first is done.
  std::shared_ptr<const Listing> lastListing();
  // While a listing is made: its clients summarized so far, and of how many.
  std::pair<std::size_t, std::size_t> progress() const;
  // The clients `first` to `first + count` in byte order of their base, as
  // the folder is now, each summarized; `total` the clients it holds. For a
  // page of the list before the first listing is done.
  std::vector<ArchiveClient> clientsByBase(std::size_t first, std::size_t count, std::size_t& total);
  // Makes a listing under way stop (it throws) and every later one: for
  // the server's end.
  void abandon();

 private:
  struct Reading;   // one reading of the folder's entries
  struct Snapshot;  // a listing and when its files were stated
  using Clock = std::chrono::steady_clock;

  // A reading of the folder valid for a call begun at `began`.
  std::shared_ptr<const Reading> reading(Clock::time_point began);
  // The clients of a reading as their files are now (with onlyKey, the
  // one of that base in lower case), with no summary.
  std::vector<ArchiveClient> clientsNow(const Reading& reading, const std::string* onlyKey);
  // The base a description names (kNoClient for none), read again only
  // when its file changed.
  std::string descriptionBase(const ArchiveFile& file, const std::string& stem);

  std::string folder_;
  std::mutex mutex_;  // guards reading_, snapshot_, descriptionBases_ (held briefly)
  std::mutex readingMutex_;  // one reads the folder at a time
  std::mutex listingMutex_;  // one makes a listing at a time
  std::shared_ptr<const Reading> reading_;
  std::shared_ptr<const Snapshot> snapshot_;
  std::atomic<std::size_t> summarized_{0}, toSummarize_{0};
  std::atomic<bool> abandoned_{false};
  // The base each description names, by its file's signature.
  std::map<std::string, std::string> descriptionBases_;
};

}  // namespace qz::serve
