// Starting QZMAIN (or another program beside this one) for one client, as
// the batch and the server do: with no keyboard, what it says on standard
// output and standard error both in the client's log, leading a process
// group of its own, so that a terminal's Ctrl-C reaches the caller alone,
// which then ends the run and everything it started.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace qz {

// The launch of the program `name` beside the running one ("QZMAIN") with
// `arguments`, in `folder` ("" for this process's own), its state file
// `statePath` ($QZSTATE; "" to leave it as inherited), writing into `log`.
ProcessLaunch clientRunLaunch(const std::string& name, const std::vector<std::string>& arguments,
                              const std::string& folder, const std::string& statePath, Redirection log);

}  // namespace qz
