// Folders of a program's own for files that live only as long as a run: made
// fresh under an unguessable name (mkdtemp, mode 0700), so no one else's
// file or link can stand in them, and removed with all in them.
//
// A folder that may hold a client's data carries its owner: the process
// that made it holds a lock on it (flock on the open folder) for as long as
// it owns it, and the system lets go of that lock however the process ends
// (SIGKILL included). Whoever finds such a folder of this user that no
// process holds any more removes it (removeAbandonedFolders), so that what
// a killed run leaves is gone once the next one has run.
#pragma once

#include <string>
#include <string_view>

namespace qz {

// The names of the private folders the programs make in the system's
// folder for temporary files: a print run's and the archive server's.
inline constexpr char kRunFolderPrefix[] = "qzmain-run.";
inline constexpr char kServerFolderPrefix[] = "qzserve-";

// The system's folder for temporary files: $TMPDIR when it names one, else
// /tmp.
std::string temporaryFolder();

// A made folder (platform/result.h): path when errorNumber is 0, else
// detail "cannot make a folder in PARENT: REASON".
struct MadeFolder {
  std::string path;
  int errorNumber = 0;
  std::string detail;
  int osError = 0;
};

// A new, empty folder PARENT/PREFIX followed by six unguessable characters.
MadeFolder makePrivateFolder(const std::string& parent, std::string_view prefix);

// A private folder that carries its owner: made as makePrivateFolder makes
// one, and locked before anything is put in it, until the OwnedFolder goes,
// which removes it with all in it. Not copied; the lock's descriptor is
// close-on-exec, so the programs it starts do not hold it.
class OwnedFolder {
 public:
  // made().errorNumber is not 0 when the folder could not be made or locked
  // (then there is none).
  OwnedFolder(const std::string& parent, std::string_view prefix);
  ~OwnedFolder();
  OwnedFolder(const OwnedFolder&) = delete;
  OwnedFolder& operator=(const OwnedFolder&) = delete;

  const MadeFolder& made() const { return made_; }
  const std::string& path() const { return made_.path; }
  // The folder open (O_DIRECTORY), for working in it by descriptor.
  int fd() const { return fd_; }

 private:
  MadeFolder made_;
  int fd_ = -1;
};

// Makes the open folder `fd`, a private folder just made, carry its owner:
// locks it (waiting only while another program looks whether it is
// abandoned) and puts the owner's mark in it, a file kOwnerMarkName holding
// this process's number. The lock lasts while `fd` (or a copy) is open.
// 0 or the errno of the failure.
inline constexpr char kOwnerMarkName[] = ".owner";
int takeOwnership(int fd);

// Removes every folder PARENT/PREFIX followed by six characters (as
// makePrivateFolder names them) of this user that carries an owner's mark
// and whose owner is gone (no process holds its lock), with all in it. A
// folder still held, one without the mark (its owner may be about to lock
// it, or it is no such folder), another user's, and a link are left alone.
// Quiet: what cannot be removed stays.
void removeAbandonedFolders(const std::string& parent, std::string_view prefix);

// removeAbandonedFolders for the print runs' and the server's folders in
// the system's folder for temporary files.
void removeAbandonedTemporaryFolders();

// Removes the folder and all in it, quietly; a link in it is removed, never
// followed.
void removeFolderTree(const std::string& path);

// Removes the entry `name` of the folder open as `parentFd` (AT_FDCWD for
// a path from the current folder): a folder with all in it first, a link
// as the entry it is, never followed. Returns 0 (also when there is no
// such entry) or the errno of the first failure.
int removeEntryAt(int parentFd, const std::string& name);

}  // namespace qz
