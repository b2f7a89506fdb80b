/*
 * Passes a stop signal on to the process groups of the running clients, first as SIGTERM and after
 * a grace time as SIGKILL. The handlers get no object to work on, so the constructor publishes a
 * table of group ids in globals, which `add` and `remove` fill and clear and the handlers read. An
 * alarm set by the first signal ends the grace time. `endGroup` works apart from the table, by
 * polling one group.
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

static_assert(std::atomic<pid_t>::is_always_lock_free, "the signal handlers read these");

// What the handlers see: the groups running (0 for a free place).
std::atomic<pid_t>* groups = nullptr;
std::size_t groupPlaces = 0;

// A negative pid makes kill reach the whole group. The test for > 0 matters because kill with 0
// would signal the batch's own group.
void signalGroups(int signalNumber) {
  for (std::size_t i = 0; i < groupPlaces; ++i)
    if (const pid_t group = groups[i].load(); group > 0) ::kill(-group, signalNumber);
}

void onStop(int, bool first) {
  if (first) {
    signalGroups(SIGTERM);
    ::alarm(kStopGraceSeconds);
  } else {
    signalGroups(SIGKILL);
  }
}

void onGraceOver(int, bool) { signalGroups(SIGKILL); }

// Room for `jobs` groups, all free, shown to the handlers.
std::unique_ptr<std::atomic<pid_t>[]> publishedPlaces(std::size_t jobs) {
  auto places = std::make_unique<std::atomic<pid_t>[]>(jobs);
  for (std::size_t i = 0; i < jobs; ++i) places[i].store(0);
  groups = places.get();
  groupPlaces = jobs;
  return places;
}

}  // namespace

// The members are built in the order of their declaration, so the table is published before a
// handler can run.
StopSignals::StopSignals(std::size_t jobs)
    : places_(publishedPlaces(jobs)),
      stop_({SIGINT, SIGTERM, SIGHUP}, onStop, SignalScope::Interrupted::restarted),
      graceOver_({SIGALRM}, onGraceOver, SignalScope::Interrupted::restarted) {}

StopSignals::~StopSignals() {
  ::alarm(0);
  groupPlaces = 0;
  groups = nullptr;
}

int StopSignals::signalNumber() const { return stop_.first(); }

void StopSignals::add(pid_t group) {
  for (std::size_t i = 0; i < groupPlaces; ++i) {
    pid_t none = 0;
    if (groups[i].compare_exchange_strong(none, group)) break;
  }
  // A signal that came while the group was being recorded may have missed it.
  if (stop_.first() != 0) ::kill(-group, SIGTERM);
}

void StopSignals::remove(pid_t group) {
  for (std::size_t i = 0; i < groupPlaces; ++i) {
    // A failed exchange writes the place's value into `expected`, so it is set afresh for each
    // place.
    pid_t expected = group;
    if (groups[i].compare_exchange_strong(expected, 0)) break;
  }
}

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
