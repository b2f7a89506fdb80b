#include "qzserve/stop_signals.h"
#include "errors/run_time_error.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace qz::serve {
namespace {

// The pipe the handler writes into; one StopSignals at a time.
int writeEnd = -1;

// A byte of 1 into the pipe: the waiting thread stops the server.
void onStop(int, bool) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(writeEnd, &byte, 1);
}

}  // namespace

StopSignals::Pipe::Pipe() {
  if (::pipe2(ends, O_CLOEXEC) != 0) throw RunTimeError(err::fromErrno(errno), "cannot make the stop signals' pipe");
  writeEnd = ends[1];
}

StopSignals::Pipe::~Pipe() {
  writeEnd = -1;
  ::close(ends[0]);
  ::close(ends[1]);
}

StopSignals::StopSignals(std::function<void()> stop)
    : scope_({SIGINT, SIGTERM, SIGHUP}, onStop, SignalScope::Interrupted::restarted) {
  waiter_ = std::thread([this, stop = std::move(stop)] {
    char byte = 0;
    ssize_t got;
    while ((got = ::read(pipe_.ends[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    if (got == 1 && byte == 1) stop();
  });
}

StopSignals::~StopSignals() {
  const char byte = 0;  // wakes the thread without a stop
  [[maybe_unused]] const ssize_t written = ::write(pipe_.ends[1], &byte, 1);
  waiter_.join();
}

int StopSignals::signalNumber() const { return scope_.first(); }

}  // namespace qz::serve
