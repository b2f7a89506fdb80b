// Replacing a set of files as one: all of them, or none.
//
// Each file is first written whole to a new file in its own folder, created
// exclusively under a name no other program can guess, and synced; only
// then are they moved into place, one rename each, and the folders synced.
// A rename replaces a link at the path itself and never writes through it.
// When any step fails (a full disk, a folder that cannot be written, a path
// that is a folder), every file that was there before is left byte for byte
// as it was, and none of the new files remains, under its name or another.
#pragma once

#include <string>
#include <vector>

#include "platform/result.h"

namespace qz {

struct FileContents {
  std::string path;
  std::string bytes;
};

// A new, empty file beside `target`, open for writing: created exclusively
// (O_EXCL, never through a link found there) under a name no other program
// can guess, "." + target's file name + "." + purpose + "." + 16 random hex
// digits. fd is -1 and osError the errno when it cannot be made.
struct CreatedFile {
  int fd = -1;
  std::string path;
  int osError = 0;
};
CreatedFile createFileBeside(const std::string& target, const std::string& purpose, unsigned mode = 0666);

// Puts the file `fresh` in place of `target` in one step, as rename(2) does:
// a reader finds the old file or the new one, never neither. 0, or the
// errno of the failure with both files as they were. Where `target` is a
// regular file the two are swapped and the old one then removed, because
// some file systems (ext4) write a file renamed over another out to disk at
// once, which costs a hand-off more than all the rest of it.
int moveIntoPlace(const std::string& fresh, const std::string& target);

// Whether replaceFiles syncs the new files and their folders: `none` for
// working copies that are removed once used and never outlive the machine.
enum class Sync { files, none };

// Every file in place, or the error number of what failed (61 for a full
// disk, ...) and its detail, naming the file and the system's reason
// ("cannot write SMITH.CLI: No space left on device"), with nothing changed.
Status replaceFiles(const std::vector<FileContents>& files, Sync sync = Sync::files);

}  // namespace qz
