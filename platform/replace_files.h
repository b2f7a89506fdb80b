// Replacing a set of files as one: all of them, or none.
//
// Each file is first written whole to a new file in its own folder, created
// exclusively under a name no other program can guess, and synced; only
// then are they moved into place, one rename each, and the folders synced.
// A rename replaces a link at the path itself and never writes through it.
// When any step fails (a full disk, a folder that cannot be written, a path
// that is a folder), every file that was there before is left byte for byte
// as it was, and none of the new files remains, under its name or another.
// With a journal (ReplaceOptions) that holds even when the writer is killed
// at any moment, once the next one has looked.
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
struct NewFile {
  int fd = -1;
  std::string path;
  int osError = 0;
};
NewFile createFileBeside(const std::string& target, const std::string& purpose, unsigned mode = 0666);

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

struct ReplaceOptions {
  Sync sync = Sync::files;
  // A folder that holds every target: the replacement keeps a journal
  // there (platform/write_journal.h), so that one killed at any moment is
  // finished or undone by the next that looks (finishCutWrite), and first
  // acts on a journal left there. "" for none: a kill may then leave new
  // files under their temporary names, and a set of files half replaced.
  // The caller must be the only writer of the folder's journal meanwhile.
  std::string journalFolder;
};

// A replacement in two steps: the new files written (the constructor),
// then put in place (putInPlace). One that is not put in place leaves
// everything as it was when it goes.
class FileReplacement {
 public:
  // Writes every new file beside its target (synced unless `sync` is none),
  // and the journal first when there is one. prepared() says how it went;
  // on failure nothing is changed.
  FileReplacement(const std::vector<FileContents>& files, const ReplaceOptions& options);
  ~FileReplacement();  // not put in place: the new files and the journal removed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  const Status& prepared() const { return prepared_; }
  // Every file in place, or, when a rename fails, every old file back
  // under its name and every new one gone (where the file system keeps a
  // second name of a file). Requires prepared().ok(); once only.
  Status putInPlace();

 private:
  struct Step;
  void undo();
  std::vector<Step> steps_;
  ReplaceOptions options_;
  Status prepared_;
  bool done_ = false;
};

// Every file in place, or the error number of what failed (61 for a full
// disk, ...) and its detail, naming the file and the system's reason
// ("cannot write SMITH.CLI: No space left on device"), with nothing changed.
Status replaceFiles(const std::vector<FileContents>& files, const ReplaceOptions& options);
Status replaceFiles(const std::vector<FileContents>& files, Sync sync = Sync::files);

}  // namespace qz
