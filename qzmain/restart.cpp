/*
 * Loads the shared state and passes it to continueQueue, whose status it returns; a state that
 * cannot be read, or has no queue entry, is refused first.
 */
#include "qzmain/restart.h"

#include <cstdio>

#include "qzmain/run/print_run.h"
#include "qzmain/run/run_state.h"

namespace qz {

int continueRun() {
  const std::string path = stateFilePath();
  SharedState state;
  try {
    state = loadSharedState(path);
  } catch (const StateFileError& problem) {
    std::fprintf(stderr, "QZMAIN: %s\n", problem.what());
    return kRefusedStatus;
  }
  state.otherKeys.erase(kModuleChainKey);  // the hub: a new chain of modules begins here
  if (state.otherKeys.count(run::kQueueKey) == 0) {
    std::fprintf(stderr, "QZMAIN: no print run to go on with; see QZMAIN --help\n");
    return kRefusedStatus;
  }
  // A failure from here on belongs to a run already under way, so it gives kRunSomeFailed, not a
  // refusal.
  try {
    return continueQueue(state, path);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZMAIN: %s\n", failure.what());
    return kRunSomeFailed;
  }
}

}  // namespace qz
