// Many clients printed at once: a season's descriptions or an office's
// archive of client files, each printed by a print run of its own, several
// at a time.
#pragma once

#include <string>
#include <vector>

namespace qz {

struct BatchRequest {
  // Each a client's description, a client's base name (its existing files,
  // or one of them by its name), or a folder whose client files are each
  // a client (clientfiles/client_folder.h); see checkBatch.
  std::vector<std::string> clients;
  std::string outFolder;
  int jobs = 0;          // clients printed at once; 0: one per core
  bool preview = false;  // a PDF beside each printed file
};

// Prints each client with every module, in a folder of its own inside a
// fresh work folder in OUT (qzmain/batch/work_folder.h), with its own state
// file: a description's client files are written there, NAME being the
// description's file name without its ending; existing client files are
// only read, printed as `QZMAIN print --base` prints them, with the names
// kept beside them (<base>.state.json), from a copy in that folder
// (qzmain/batch/client_run.h), NAME being the base's file name. A client that printed normally gets OUT/NAME.prn (and
// OUT/NAME.pdf with the preview), each renamed into place complete; every
// client started gets OUT/NAME.log, what its run said. A client that did not
// print normally (unusable, a module that ended in a report or died, a run
// stopped) leaves its log only. One client's failure stops or spoils no
// other's. SIGINT, SIGTERM or SIGHUP stop the batch (qzmain/batch/
// stop_signals.h): the clients running are stopped, no more are started.
// On a terminal a progress line shows the clients done, failed and the time
// left. At the end a summary names every client that did not print
// normally, with its log, and for a stopped batch the clients that printed
// and those not started; the work folder is gone. Returns kRunAllNormal
// when every client printed normally, kRunSomeFailed otherwise
// (clientfiles/exit_status.h); throws Refusal when the request is
// unusable (checkBatch, qzmain/batch/clients.h), with nothing written.
int printBatch(const BatchRequest& request);

}  // namespace qz
