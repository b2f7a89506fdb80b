// QZMAIN started again, with no arguments, by a module at its end.
#pragma once

namespace qz {

// Goes on with the print run in the state file ($QZSTATE or qzstate.json):
// records what the module left and starts the next, or ends the chain.
// Returns an exit status when no module is started: kRefusedStatus for a
// state file that is missing, unusable or holds no run, kRunSomeFailed when
// the run fails.
int continueRun();

}  // namespace qz
