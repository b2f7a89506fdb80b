// Keeping runs of one folder's clients apart. A run that writes a client's
// files holds the folder's lock alone, for its whole run; runs that only
// read existing files share it. A run that must wait says so once and
// waits: two runs never write, or read while another writes, the same
// client files at once. Whoever takes the lock first finishes or undoes a
// write of the folder's client files that was killed (platform/
// write_journal.h), and says so: the files it then finds are all of one
// version.
#pragma once

#include <string>

namespace qz::run {

enum class ClientAccess { readOnly, writes };

class ClientLock {
 public:
  // Locks the folder of `baseName` (its path up to the last '/', "." when
  // none). Throws Refusal when the folder cannot be opened.
  ClientLock(const std::string& baseName, ClientAccess access);
  ~ClientLock();
  ClientLock(const ClientLock&) = delete;
  ClientLock& operator=(const ClientLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace qz::run
