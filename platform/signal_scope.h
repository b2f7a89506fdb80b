// Catching signals for as long as a scope lives: the one place a program
// puts handlers of its own in and the old ones back.
//
// While a SignalScope lives, each of its signals is caught: the first one
// caught is kept (first()), and every one is handed to the scope's
// reaction, which runs in the signal handler and so may do only what is
// async-signal-safe (store into a lock-free atomic, kill, write, alarm).
// While one of a scope's signals is handled, its others wait. The scope's
// end puts back the handlers that were there before it. Scopes of other
// signals may live at the same time; for the same signal the newer scope
// catches it until it ends. Made and ended on one thread, not concurrently
// with another scope.
#pragma once

#include <signal.h>

#include <atomic>
#include <initializer_list>
#include <vector>

namespace qz {

class SignalScope {
 public:
  // Called for every signal caught; `first` for the first of the scope.
  using Reaction = void (*)(int signalNumber, bool first);
  // Whether a system call that a caught signal interrupts is restarted
  // (SA_RESTART) or returns EINTR.
  enum class Interrupted { restarted, fails };

  SignalScope(std::initializer_list<int> signals, Reaction reaction, Interrupted interrupted);
  ~SignalScope();
  SignalScope(const SignalScope&) = delete;
  SignalScope& operator=(const SignalScope&) = delete;

  // The first signal caught, 0 while none has been.
  int first() const { return first_.load(); }

 private:
  static void handle(int signalNumber);

  std::vector<int> signals_;
  Reaction reaction_;
  std::atomic<int> first_{0};
  std::vector<struct sigaction> saved_;
  std::vector<SignalScope*> outer_;  // the scope each signal had before
};

}  // namespace qz
