// The file a print run prints into, when the device is a plain file: it
// lives on, so the run syncs it before it says what was printed. Made
// (created or emptied) once, as the run starts; its descriptor is kept for
// the run. As each module ends, the system is asked to start writing out
// what that module added (without waiting), while the next module runs, so
// the sync at the end waits for little more than the last module's bytes
// and the file system's own record of the file.
//
// For any other device (the screen, a printer) every call does nothing.
// Not for more than one thread.
#pragma once

#include <string>

namespace qz::run {

class PrintedFile {
 public:
  // Nothing is done yet.
  PrintedFile() = default;
  ~PrintedFile();
  PrintedFile(const PrintedFile&) = delete;
  PrintedFile& operator=(const PrintedFile&) = delete;

  // Creates or empties the plain file `path`; throws RunTimeError naming
  // it when it cannot be made.
  void start(const std::string& path);

  // A module ended: its bytes start on their way to the disk.
  void moduleEnded();

  // Waits until every byte is on the disk; later calls do nothing.
  void sync();

 private:
  int fd_ = -1;
  bool synced_ = false;
};

}  // namespace qz::run
