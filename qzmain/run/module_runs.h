// The modules of a print run, each started once by the QZMAIN that began
// the run and waited for, each handed the state the module before it left,
// as the package's chain of modules would hand it on (with no module to
// start at its end: this process starts the next).
#pragma once

#include <string>
#include <vector>

#include "qzmain/run/printed_file.h"
#include "qzmain/run/run_state.h"

namespace qz::run {

struct ModuleRuns {
  Json summary = Json::array();  // one entry a module (qzmain/run/summary.h)
  bool readerGone = false;       // the screen's reader went away: ended quietly
  int stoppedBy = 0;             // the signal that stopped the run (SIGTERM, SIGHUP), or 0
};

// Runs `queue` in order on the state file `statePath`, which holds the
// run's first state. A module's standard error is kept in `errorsPath`
// while it runs and then said, except its one-line report, which its
// summary entry says instead. Ctrl-C (the module ended by SIGINT) ends the
// run after that module; SIGTERM or SIGHUP to this process is passed on to
// the module that runs and ends the run after it; the modules not run are
// in the summary as such. `printed` hears of each module that ended.
ModuleRuns runModules(const std::vector<std::string>& queue, const std::string& statePath,
                      const std::string& errorsPath, PrintedFile& printed);

}  // namespace qz::run
