// The batch's own folder inside the output folder: where every client runs
// and writes, until its outputs are complete.
//
// The folder is made with a fresh, unguessable name (OUT/.qzbatch-XXXXXX,
// mode 0700), and each client gets a folder in it named by the batch (its
// number). Files are created there only as new files (never through a link
// or over an existing file), and reach OUT by a rename in the same file
// system, so a name in OUT holds either its old file or the complete new
// one; a link planted at that name is replaced, its target untouched.
// Nothing is removed but this folder and what is in it, never through a
// link. The folder carries its owner, a lock the batch holds on it
// (platform/private_folder.h), and a batch removes, before it makes its own,
// the work folders in OUT whose batch was killed. Making a folder or a file
// gives the platform's result (platform/result.h); the other failures are
// errno values (0 for none).
#pragma once

#include <cstddef>
#include <string>

#include "platform/files.h"
#include "platform/private_folder.h"

namespace qz::batch {

class WorkFolder {
 public:
  // Makes the folder inside `outFolder` (an existing folder). Throws
  // Refusal when it cannot.
  explicit WorkFolder(const std::string& outFolder);
  // Removes whatever client folders are left, then the folder itself.
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // Makes client `client`'s folder afresh: its absolute path.
  MadeFolder makeClientFolder(std::size_t client);
  // A new file `name` in the client's folder, for writing (close-on-exec),
  // which the caller closes.
  OpenedFile createFile(std::size_t client, const std::string& name);
  // Renames the client's file `name` to OUT/`finalName`, replacing what is
  // there. Returns 0 or the errno.
  int place(std::size_t client, const std::string& name, const std::string& finalName);
  // Makes the renames into OUT lasting (syncs OUT). Returns 0 or the errno.
  int syncPlaced();
  // Removes the client's folder and everything in it. Returns 0 or the
  // errno of the first failure.
  int removeClientFolder(std::size_t client);

  // The folder's name in OUT, for messages.
  const std::string& name() const { return name_; }

 private:
  int outFd_ = -1;   // OUT
  int workFd_ = -1;  // OUT/name_
  std::string name_, path_;
};

}  // namespace qz::batch
