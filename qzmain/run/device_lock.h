// Holding a print run's output device for the whole run, so that two runs
// into one printed file (or one spool file, one printer port) never mix:
// the second waits for the first, and says so once, as runs on one client's
// files do (clientfiles/client_lock.h).
//
// What is held is the file the bytes go to: a plain file device, or the
// path a printer's entry in the device table names (PATH or {"pdf": PATH}),
// by an exclusive lock (flock) on it, the same file whatever name leads to
// it. Not held: the screen, a printer reached through a command (its
// spooler keeps jobs apart), a pipe or socket, and the devices that keep
// nothing (/dev/null, /dev/full). A device that cannot be opened is not
// held either: its modules report it as before.
#pragma once

#include <string>

namespace qz::run {

class DeviceLock {
 public:
  // Waits until no other run holds `device` (a device name as the run
  // prints into it), creating a plain file or spool file that is not there
  // yet, then holds it until the lock goes. A stop signal of the run
  // (qzmain/run/stop_signals.h) ends the wait, with the device not held.
  explicit DeviceLock(const std::string& device);
  ~DeviceLock();
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace qz::run
