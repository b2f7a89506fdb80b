// Stopping the server: Ctrl-C (SIGINT), SIGTERM or SIGHUP. The handler only
// writes a byte into a pipe; a thread of its own waits on that pipe and
// calls `stop`, so the server stops outside the handler (and then, within
// two seconds, ends its connections and clears its work folder: main.cpp).
// One at a time.
#pragma once

#include <functional>
#include <thread>

#include "platform/signal_scope.h"

namespace qz::serve {

class StopSignals {
 public:
  explicit StopSignals(std::function<void()> stop);
  ~StopSignals();  // the thread ended, the handlers put back
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that stopped the server, 0 while none has.
  int signalNumber() const;

 private:
  struct Pipe {
    Pipe();
    ~Pipe();
    int ends[2];
  };
  // In this order so that the handlers go back before the pipe closes.
  Pipe pipe_;
  SignalScope scope_;
  std::thread waiter_;
};

}  // namespace qz::serve
