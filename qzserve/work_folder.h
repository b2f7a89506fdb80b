// The server's own work folder, and the private copies of a client's files
// in it that every view and print works on: the archive is only read.
//
// The folder is made fresh (mkdtemp, mode 0700) in $TMPDIR or /tmp and
// removed, with all in it, when the ServerFolder goes. A copy is a folder
// of its own in it holding the client's files under one spelling,
// CLIENT.FOR, CLIENT.CLI, CLIENT.Not, CLIENT.state.json (CLIENT.json for a
// client that is a description only): what the modules open in any letter
// case is fixed once, by the listing. Each file is read once, as data that
// others made (archive_client.h), and hashed as it is copied, so the hash
// is of exactly the bytes the copy holds (clientfiles/client_copy.h).
#pragma once

#include <string>

#include "platform/private_folder.h"  // removeFolderTree, for the copies
#include "clientfiles/client_copy.h"  // kCopyBase
#include "qzserve/archive_listing.h"

namespace qz::serve {

class ServerFolder {
 public:
  // Throws RunTimeError when none can be made.
  ServerFolder();
  ~ServerFolder();
  ServerFolder(const ServerFolder&) = delete;
  ServerFolder& operator=(const ServerFolder&) = delete;

  const std::string& path() const { return path_; }
  // A new, empty folder in it (mode 0700); throws RunTimeError.
  std::string newFolder(const std::string& prefix) const;

 private:
  OwnedFolder folder_;  // carries its owner: a killed server's goes with the next
  std::string path_;
};

struct ClientCopy {
  std::string folder;   // "" when the copy failed
  std::string base;     // folder + "/CLIENT"
  std::string hash;     // of every file's kind, size and bytes
  std::string problem;  // why the copy failed
  bool description = false;  // the copy is CLIENT.json, to be written first
  // The notepad's size when it was over the bound and so not copied (its
  // kind, size and change stand for its bytes in the hash); 0 when not.
  long long notepadLeftOut = 0;
};

// Copies the client's files from the archive folder into a new folder of
// `work`. A file that cannot be read fails the copy (and its folder goes).
// A notepad of more than `notepadLimit` bytes (when that is not negative)
// is left out, which bounds what a copy holds.
ClientCopy copyClient(const ServerFolder& work, const std::string& archiveFolder, const ArchiveClient& client,
                      long long notepadLimit = -1);

}  // namespace qz::serve
