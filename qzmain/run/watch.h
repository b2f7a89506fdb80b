// The QZMAIN that began a run, watching the chain of modules.
#pragma once

#include <string>

#include "qzmain/run/printed_file.h"

namespace qz::run {

// Starts the chain (QZMAIN again, with no arguments, which starts the
// queue's first module) and waits for it; after a module that broke the
// chain (it died, or ended without starting QZMAIN) records that in the
// summary and starts the chain again, until the queue is empty. Ctrl-C
// and the quit key reach only the module on the terminal; a module that
// Ctrl-C ends ends the run. Returns kReaderGoneStatus when the screen's reader
// went away, kRunSomeFailed (with the summary so far and the reason on
// standard error) when the chain cannot be started or waited for, else what
// finishRun returns.
// `printed` hears of each module that ended and is synced before the
// summary is said.
int watchQueue(const std::string& statePath, PrintedFile& printed);

}  // namespace qz::run
