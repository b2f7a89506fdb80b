// A file written whole before it takes its name: the bytes go to a new
// file beside the target, created exclusively under a name no other
// program can guess; only once every write has completed and the file is
// synced and closed does it take the target's name (one rename, which
// replaces a link at the target itself and never writes through it).
// A file never placed is removed, so a failed or abandoned write leaves
// nothing, under the target's name or another.
#pragma once

#include <cstddef>
#include <string>

namespace qz::view {

class NewFile {
 public:
  // Creates the file in the folder of `beside` (a path, the file's own name
  // or not). Throws PreviewError naming `beside` when it cannot.
  explicit NewFile(const std::string& beside);
  ~NewFile();  // removes the file unless it was placed
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&&) = delete;
  NewFile(const NewFile&) = delete;

  // Writes all of `bytes`; false (and every later write false) when the
  // system took less. Never throws, for use inside a library's callback.
  bool write(const char* bytes, std::size_t size);
  // Syncs and closes the file. Throws PreviewError naming `what` and the
  // system's reason when that, or any write before, failed.
  void close(const std::string& what);
  // Gives the closed file the name `target` (in the same folder) and syncs
  // the folder. Throws PreviewError naming `target` when it cannot.
  void place(const std::string& target);

 private:
  std::string path_;  // the new file's own name, "" once placed
  int fd_ = -1;
  int error_ = 0;     // the first write's failure
};

}  // namespace qz::view
