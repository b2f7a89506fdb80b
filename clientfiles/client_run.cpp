/*
 * Fills in a ProcessLaunch and starts nothing; the caller does that with the result.
 */
#include "clientfiles/client_run.h"

#include "platform/files.h"

namespace qz {

ProcessLaunch clientRunLaunch(const std::string& name, const std::vector<std::string>& arguments,
                              const std::string& folder, const std::string& statePath, Redirection log) {
  ProcessLaunch launch{.program = programFolder() + "/" + name,
                       .argv = {name},
                       .environment = {},
                       .folder = folder,
                       .input = Redirection::file("/dev/null"),
                       .output = std::move(log),
                       .errors = Redirection::toOutput(),
                       .ownProcessGroup = true};
  // argv already holds the program's name as its element 0, so the arguments must follow it.
  launch.argv.insert(launch.argv.end(), arguments.begin(), arguments.end());
  // An empty path adds no entry, since an empty QZSTATE would differ from an inherited one.
  if (!statePath.empty()) launch.environment.emplace_back("QZSTATE", statePath);
  return launch;
}

}  // namespace qz
