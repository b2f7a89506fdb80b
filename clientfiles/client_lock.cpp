#include "clientfiles/client_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "errors/refusal.h"
#include "platform/path_names.h"

namespace qz::run {

ClientLock::ClientLock(const std::string& baseName, ClientAccess access) {
  const std::string folder = folderOf(baseName);
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0)
    throw Refusal("cannot open the client's folder " + folder + ": " + std::strerror(errno));
  const int kind = access == ClientAccess::writes ? LOCK_EX : LOCK_SH;
  if (::flock(fd_, kind | LOCK_NB) == 0) return;
  std::fprintf(stderr, "QZMAIN: another run is using the client files in %s; waiting for it to end\n",
               folder.c_str());
  while (::flock(fd_, kind) != 0 && errno == EINTR) {
  }
}

ClientLock::~ClientLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace qz::run
