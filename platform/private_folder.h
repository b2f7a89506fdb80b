// Folders of a program's own for files that live only as long as a run: made
// fresh under an unguessable name (mkdtemp, mode 0700), so no one else's
// file or link can stand in them, and removed with all in them.
#pragma once

#include <string>
#include <string_view>

namespace qz {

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

// Removes the folder and all in it, quietly; a link in it is removed, never
// followed.
void removeFolderTree(const std::string& path);

// Removes the entry `name` of the folder open as `parentFd` (AT_FDCWD for
// a path from the current folder): a folder with all in it first, a link
// as the entry it is, never followed. Returns 0 (also when there is no
// such entry) or the errno of the first failure.
int removeEntryAt(int parentFd, const std::string& name);

}  // namespace qz
