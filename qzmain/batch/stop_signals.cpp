/*
 * Passes a stop signal on to the process groups of the running clients, through lock-free atomics
 * shared by the handlers and the ordinary code. The constructor readies the table of groups before
 * it installs the handlers, and the destructor puts the old handlers back before it frees the
 * table, so that no handler reads freed memory. In between, a group is added once started and must
 * be removed once ended, since the system may reuse its number and a later signal would then reach
 * strangers.
 */
#include "qzmain/batch/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/process.h"

namespace qz::batch {
namespace {

static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handlers read these");

// What the handlers see: the stopping signal and the groups running (0 for
// a free place).
std::atomic<int> stoppedBy{0};
std::atomic<pid_t>* groups = nullptr;
std::size_t groupPlaces = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void signalGroups(int signalNumber) {
  for (std::size_t i = 0; i < groupPlaces; ++i)
    if (const pid_t group = groups[i].load(); group > 0) ::kill(-group, signalNumber);
}

void onStop(int signalNumber) {
  int none = 0;
  // The exchange succeeds only while the value is 0, so the first signal stays the recorded one:
  // SIGINT followed by SIGTERM leaves SIGINT, and the SIGTERM goes straight to SIGKILL for the
  // groups.
  if (stoppedBy.compare_exchange_strong(none, signalNumber)) {
    signalGroups(SIGTERM);
    ::alarm(kStopGraceSeconds);
  } else {
    signalGroups(SIGKILL);
  }
}

void onGraceOver(int) { signalGroups(SIGKILL); }

struct sigaction handlerFor(void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  // With every stop signal and SIGALRM blocked while a handler runs, no handler here interrupts
  // another halfway through the table.
  for (int blocked : kStopSignals) ::sigaddset(&action.sa_mask, blocked);
  ::sigaddset(&action.sa_mask, SIGALRM);
  action.sa_flags = SA_RESTART;
  return action;
}

struct sigaction saved[std::size(kStopSignals) + 1];
std::unique_ptr<std::atomic<pid_t>[]> groupStore;

}  // namespace

StopSignals::StopSignals(std::size_t jobs) {
  groupStore = std::make_unique<std::atomic<pid_t>[]>(jobs);
  for (std::size_t i = 0; i < jobs; ++i) groupStore[i].store(0);
  groups = groupStore.get();
  groupPlaces = jobs;
  stoppedBy.store(0);
  const struct sigaction stop = handlerFor(onStop), graceOver = handlerFor(onGraceOver);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &stop, &saved[i]);
  ::sigaction(SIGALRM, &graceOver, &saved[std::size(kStopSignals)]);
}

StopSignals::~StopSignals() {
  ::alarm(0);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &saved[i], nullptr);
  ::sigaction(SIGALRM, &saved[std::size(kStopSignals)], nullptr);
  groupPlaces = 0;
  groups = nullptr;
  groupStore.reset();
}

int StopSignals::signalNumber() const { return stoppedBy.load(); }

void StopSignals::add(pid_t group) {
  for (std::size_t i = 0; i < groupPlaces; ++i) {
    // Set afresh for each place, because a failed exchange overwrites it with the group found
    // there.
    pid_t none = 0;
    if (groups[i].compare_exchange_strong(none, group)) break;
  }
  // A signal that came while the group was being recorded may have missed it.
  if (stoppedBy.load() != 0) ::kill(-group, SIGTERM);
}

void StopSignals::remove(pid_t group) {
  for (std::size_t i = 0; i < groupPlaces; ++i) {
    pid_t expected = group;
    if (groups[i].compare_exchange_strong(expected, 0)) break;
  }
}

// Blocks the caller for about 6 s at worst: 5 s of checks every 10 ms after SIGTERM, then 1 s more
// after SIGKILL.
void StopSignals::endGroup(pid_t group) {
  using namespace std::chrono;
  if (processGroupGone(group)) return;
  auto waitGone = [group](milliseconds limit) {
    const auto until = steady_clock::now() + limit;
    while (steady_clock::now() < until) {
      if (processGroupGone(group)) return true;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  };
  ::kill(-group, SIGTERM);
  if (waitGone(seconds(kStopGraceSeconds))) return;
  ::kill(-group, SIGKILL);
  waitGone(seconds(1));
}

}  // namespace qz::batch
