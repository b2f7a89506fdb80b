// The archive: the clients in a folder of client files, as the server
// lists them. The folder is only ever read.
//
// A client is a base name and the files that have it, in any letter case
// of the name, as the modules open them: <base>.FOR, <base>.CLI, <base>.Not,
// the kept state values <base>.state.json and a description <name>.json
// whose "client" (or own name) is the base. Names are grouped without
// regard to case; the client's base is the name of its return data (else
// of its directory, its notepad, its kept values, its description), and of
// each kind the file with exactly that base is taken, else the first in
// byte order, as the modules would. A JSON file that is no description (a
// device table) is not a client; one that is not JSON at all is listed as
// a damaged client. Clients come in byte order of their base.
//
// A client's summary (qzmain/serve/archive_client.h) is made again only when
// one of its files changed (its name, size, file number or times of change).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::serve {

enum class FileKind { directory, returnData, notepad, savedState, description };
inline constexpr std::size_t kFileKinds = 5;

// The ending a kind's copy gets in the server's work folder.
std::string_view endingOf(FileKind kind);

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
  std::vector<std::string> forms;   // the directory's forms, by title, in its order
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
  // `folder` must be a folder that can be read: throws std::runtime_error
  // saying why not.
  explicit Archive(std::string folder);

  const std::string& folder() const { return folder_; }

  // The listing, read again when the last is older than `maxAge` (zero:
  // always). Safe from many threads; one reads the folder at a time. Throws
  // std::runtime_error when the folder cannot be read.
  std::shared_ptr<const Listing> listing(std::chrono::milliseconds maxAge);

  // The client of exactly that base as its files are now (a file added or
  // gone since the last listing seen), reading only its own files; nullopt
  // when the folder has no such client. Throws as listing does.
  std::optional<ArchiveClient> client(const std::string& base);

 private:
  struct Found;  // a file of the folder, as a client's

  // The folder's client files (with onlyKey, those of that base in lower
  // case), in byte order of their names, a description under the base it
  // names.
  std::vector<Found> readFolder(const std::string* onlyKey);
  // The client of one group of files, and the signature of its files.
  std::pair<std::string, ArchiveClient> clientOf(const std::string& key, const std::vector<const Found*>& items);

  std::string folder_;
  std::mutex mutex_;
  std::shared_ptr<const Listing> last_;
  std::chrono::steady_clock::time_point readAt_{};
  // Each client's summary by its files, to be kept while they do not change.
  std::map<std::string, ArchiveClient> known_;
  // The base each description names, by its file.
  std::map<std::string, std::string> descriptionBases_;
};

}  // namespace qz::serve
