/*
 * Takes a flock on the folder itself, shared for reading and exclusive for writing, so no separate
 * lock file is needed. Both constructors open the folder, get the lock and then have
 * finishCutWriteIn deal with a killed write before the caller goes on. One waits without limit,
 * the other polls until its patience runs out and leaves held() false.
 */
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
#include "platform/write_journal.h"

namespace qz {
namespace {

int openFolder(const std::string& folder) {
  // Without O_CLOEXEC a program started meanwhile would inherit the descriptor and keep the lock
  // after this process closed its own.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw Refusal("cannot open the client's folder " + folder + ": " + std::strerror(errno));
  return fd;
}

int lockKind(ClientAccess access) { return access == ClientAccess::writes ? LOCK_EX : LOCK_SH; }

void lockWaiting(int fd, int kind, const std::string& folder) {
  // The attempt that does not block is there to learn whether the waiting message is due.
  if (::flock(fd, kind | LOCK_NB) == 0) return;
  std::fprintf(stderr, "QZMAIN: another run is using the client files in %s; waiting for it to end\n",
               folder.c_str());
  while (::flock(fd, kind) != 0 && errno == EINTR) {
  }
}

// A write of the folder's client files that was killed is finished or
// undone before anyone reads or writes them, under the lock held alone.
void finishCutWriteIn(int fd, int kind, const std::string& folder) {
  if (!cutWritePending(folder)) return;
  // Changing a flock from shared to exclusive is not atomic: another run may get in between and do
  // the repair first. A recovery of CutWrite::none therefore prints nothing.
  if (kind != LOCK_EX) lockWaiting(fd, LOCK_EX, folder);
  const CutWriteRecovery recovery = finishCutWrite(folder);
  if (recovery.errorNumber != 0)
    std::fprintf(stderr, "QZMAIN: warning: a write of the client files in %s was cut short and cannot be made whole: %s\n",
                 folder.c_str(), recovery.detail.c_str());
  else if (recovery.what != CutWrite::none)
    std::fprintf(stderr, "QZMAIN: a write of the client files in %s was cut short; %s\n", folder.c_str(),
                 recovery.what == CutWrite::finished ? "it is finished now (the files are the new ones)"
                                                     : "it is undone (the files are as they were before it)");
  // Back to the shared lock, so that other readers can join again.
  if (kind != LOCK_EX) lockWaiting(fd, kind, folder);
}

}  // namespace

ClientLock::ClientLock(const std::string& baseName, ClientAccess access) {
  const std::string folder = folderOf(baseName);
  fd_ = openFolder(folder);
  held_ = true;
  const int kind = lockKind(access);
  lockWaiting(fd_, kind, folder);
  finishCutWriteIn(fd_, kind, folder);
}

ClientLock::ClientLock(const std::string& baseName, ClientAccess access, std::chrono::milliseconds patience) {
  const std::string folder = folderOf(baseName);
  fd_ = openFolder(folder);
  // flock has no timed wait: tried again every few milliseconds.
  const auto until = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd_, lockKind(access) | LOCK_NB) == 0) {
      held_ = true;
      finishCutWriteIn(fd_, lockKind(access), folder);
      return;
    }
    // Only a lock held elsewhere or an interrupting signal is worth another try.
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    // Tested after the attempt, so a patience of 0 still tries once; 25 ms gives about four tries,
    // at 0, 10, 20 and 30 ms.
    if (std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

ClientLock::~ClientLock() {
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

}  // namespace qz
