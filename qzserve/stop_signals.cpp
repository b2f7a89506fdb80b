#include "qzserve/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <stdexcept>

namespace qz::serve {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
int pipeEnds[2] = {-1, -1};
std::atomic<int> stoppedBy{0};
struct sigaction saved[std::size(kStopSignals)];

void onStop(int signalNumber) {
  int none = 0;
  stoppedBy.compare_exchange_strong(none, signalNumber);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
}

}  // namespace

StopSignals::StopSignals(std::function<void()> stop) {
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make the stop signals' pipe");
  stoppedBy.store(0);
  struct sigaction action{};
  action.sa_handler = onStop;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &action, &saved[i]);
  waiter_ = std::thread([stop = std::move(stop)] {
    char byte = 0;
    ssize_t got;
    while ((got = ::read(pipeEnds[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    if (got == 1 && byte == 1) stop();
  });
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &saved[i], nullptr);
  const char byte = 0;  // wakes the thread without a stop
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  waiter_.join();
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

int StopSignals::signalNumber() const { return stoppedBy.load(); }

}  // namespace qz::serve
