/*
 * Routes each caught signal through a table indexed by signal number to the scope that catches it
 * now. A scope saves the table entry and the sigaction it displaces and puts both back when it
 * ends, so scopes sharing a signal must end newest first.
 */
#include "platform/signal_scope.h"

namespace qz {
namespace {

static_assert(std::atomic<SignalScope*>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler reads these");

// The scope that catches each signal now; the handler finds its own here.
std::atomic<SignalScope*> scopeOf[NSIG];

}  // namespace

void SignalScope::handle(int signalNumber) {
  if (signalNumber <= 0 || signalNumber >= NSIG) return;
  SignalScope* scope = scopeOf[signalNumber].load();
  if (!scope) return;
  int none = 0;
  // Succeeds only while first_ is 0: after signal 2 then 15, first_ stays 2 and the second
  // reaction gets false.
  const bool first = scope->first_.compare_exchange_strong(none, signalNumber);
  if (scope->reaction_) scope->reaction_(signalNumber, first);
}

SignalScope::SignalScope(std::initializer_list<int> signals, Reaction reaction, Interrupted interrupted)
    : signals_(signals), reaction_(reaction), saved_(signals.size()), outer_(signals.size()) {
  struct sigaction action{};
  action.sa_handler = handle;
  ::sigemptyset(&action.sa_mask);
  for (int signalNumber : signals_) ::sigaddset(&action.sa_mask, signalNumber);
  action.sa_flags = interrupted == Interrupted::restarted ? SA_RESTART : 0;
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    // Entered before the handler is installed, so a signal arriving at once finds this scope.
    outer_[i] = scopeOf[signals_[i]].exchange(this);
    ::sigaction(signals_[i], &action, &saved_[i]);
  }
}

SignalScope::~SignalScope() {
  // Backwards, so that a signal listed twice gets its oldest saved handler back last.
  for (std::size_t i = signals_.size(); i-- > 0;) {
    ::sigaction(signals_[i], &saved_[i], nullptr);
    scopeOf[signals_[i]].store(outer_[i]);
  }
}

}  // namespace qz
