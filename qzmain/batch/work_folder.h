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
// the work folders in OUT whose batch was killed. Failures are errno
// values (0 for none).
#pragma once

#include <cstddef>
#include <string>

namespace qz::batch {

class WorkFolder {
 public:
  // Makes the folder inside `outFolder` (an existing folder). Throws
  // DescriptionError when it cannot.
  explicit WorkFolder(const std::string& outFolder);
  // Removes whatever client folders are left, then the folder itself.
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  // Makes client `client`'s folder afresh; returns its absolute path, or ""
  // with `error` set.
  std::string makeClientFolder(std::size_t client, int& error);
  // A new file `name` in the client's folder, for writing (close-on-exec):
  // its descriptor, or -1 with `error` set.
  int createFile(std::size_t client, const std::string& name, int& error);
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
