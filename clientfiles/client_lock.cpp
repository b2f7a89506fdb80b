#include "clientfiles/client_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "errors/refusal.h"
#include "platform/path_names.h"

namespace qz::run {
namespace {

int openFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Refusal("cannot open the client's folder " + folder + ": " + std::strerror(errno));
  return fd;
}

int lockKind(ClientAccess access) { return access == ClientAccess::writes ? LOCK_EX : LOCK_SH; }

}  // namespace

ClientLock::ClientLock(const std::string& baseName, ClientAccess access) {
  const std::string folder = folderOf(baseName);
  fd_ = openFolder(folder);
  held_ = true;
  const int kind = lockKind(access);
  if (::flock(fd_, kind | LOCK_NB) == 0) return;
  std::fprintf(stderr, "QZMAIN: another run is using the client files in %s; waiting for it to end\n",
               folder.c_str());
  while (::flock(fd_, kind) != 0 && errno == EINTR) {
  }
}

ClientLock::ClientLock(const std::string& baseName, ClientAccess access, std::chrono::milliseconds patience) {
  fd_ = openFolder(folderOf(baseName));
  // flock has no timed wait: tried again every few milliseconds.
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd_, lockKind(access) | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ClientLock::~ClientLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace qz::run
