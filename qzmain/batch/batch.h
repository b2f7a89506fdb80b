// Many clients printed at once: a season's descriptions, each printed by a
// print run of its own, several at a time.
#pragma once

#include <string>
#include <vector>

namespace qz {

struct BatchRequest {
  std::vector<std::string> descriptionPaths;
  std::string outFolder;
  int jobs = 0;          // clients printed at once; 0: one per core
  bool preview = false;  // a PDF beside each printed file
};

// Prints each client with every module, in a working folder of its own
// (OUT/.work/NAME, with its own state file and client files), into
// OUT/NAME.prn (and OUT/NAME.pdf with the preview), NAME being the
// description's file name without its ending; what its run said goes to
// OUT/NAME.log. One client's failure stops or spoils no other's. On a
// terminal a progress line shows the clients done, failed and the time
// left. At the end a summary names every client that did not print
// normally. Returns kRunAllNormal when every client printed normally,
// kRunSomeFailed otherwise (qzmain/run/exit_status.h); throws
// DescriptionError when the request is unusable (nothing printed).
int printBatch(const BatchRequest& request);

}  // namespace qz
