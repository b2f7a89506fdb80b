// Keeping runs of one folder's clients apart. A run that writes a client's
// files holds the folder's lock alone, for its whole run; runs that only
// read existing files share it. A run that must wait says so once and
// waits: two runs never write, or read while another writes, the same
// client files at once. Whoever takes the lock first finishes or undoes a
// write of the folder's client files that was killed (platform/
// write_journal.h), and says so: the files it then finds are all of one
// version.
#pragma once

#include <chrono>
#include <string>

namespace qz {

enum class ClientAccess { readOnly, writes };

class ClientLock {
 public:
  // Locks the folder of `baseName` (its path up to the last '/', "." when
  // none). Throws Refusal when the folder cannot be opened.
  ClientLock(const std::string& baseName, ClientAccess access);
  // The same lock, waited for at most `patience` and without a word: a
  // server that cannot have it soon answers "busy" instead. held() says
  // whether it was had.
  ClientLock(const std::string& baseName, ClientAccess access, std::chrono::milliseconds patience);
  ~ClientLock();
  ClientLock(const ClientLock&) = delete;
  ClientLock& operator=(const ClientLock&) = delete;

  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

}  // namespace qz
