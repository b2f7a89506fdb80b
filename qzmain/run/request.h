// The checks of a print request, made whole before anything is written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "description/client_description.h"
#include "qzmain/run/print_run.h"
#include "state/shared_state.h"

namespace qz::run {

// What a checked request prints.
struct CheckedRun {
  std::vector<std::string> queue;   // the modules, in order
  std::string baseName;             // of the client's files
  std::optional<ClientFiles> files; // to write first; none for existing files
  SharedState state;                // the description's, or the saved, values
};

// Checks the module names, the device, the description and its state part,
// or that the existing client files are there (with their saved state
// values). `request.device` is the one the run prints into. Throws
// Refusal on the first problem.
CheckedRun checkRequest(const PrintRequest& request);

}  // namespace qz::run
