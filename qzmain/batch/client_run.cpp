#include "qzmain/batch/client_run.h"

#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/error_numbers.h"
#include "platform/files.h"
#include "qzmain/run/exit_status.h"

namespace qz::batch {
namespace {

ProcessStart failedStart(const std::string& detail, int error) {
  return {-1, err::fromErrno(error), detail + ": " + std::strerror(error), error};
}

}  // namespace

ProcessStart startClient(WorkFolder& work, std::size_t index, const Client& client, bool preview) {
  int error = 0;
  const std::string folder = work.makeClientFolder(index, error);
  if (folder.empty()) return failedStart("cannot make its folder in " + work.name(), error);
  const int log = work.createFile(index, kLogName, error);
  if (log < 0) return failedStart("cannot make its log in " + work.name(), error);
  // A description's files are written in the client's folder; existing
  // files are read where they are.
  std::vector<std::string> argv{"QZMAIN", "print"};
  if (client.baseName.empty())
    argv.insert(argv.end(), {"--client", client.descriptionPath, "--base", folder + "/CLIENT"});
  else
    argv.insert(argv.end(), {"--base", client.baseName});
  argv.insert(argv.end(), {"--device", folder + "/" + kPrintedName});
  ProcessLaunch launch{.program = programFolder() + "/QZMAIN",
                   .argv = argv,
                   .environment = {{"QZSTATE", folder + "/qzstate.json"}},
                   .folder = folder,
                   .input = Redirection::file("/dev/null"),
                   .output = Redirection::descriptor(log),
                   .errors = Redirection::toOutput(),
                   .ownProcessGroup = true};
  if (preview) {
    launch.argv.push_back("--preview");
    launch.argv.push_back(folder + "/" + kPreviewName);
  }
  const ProcessStart started = startProcess(launch);
  if (started.errorNumber != 0) {
    const std::string line = started.detail + "\n";
    [[maybe_unused]] const ssize_t written = ::write(log, line.data(), line.size());
  }
  ::close(log);
  return started;
}

std::string whyNotNormal(const ProcessEnd& end, const Client& client) {
  if (end.signalNumber != 0) return "its run died (" + signalName(end.signalNumber) + ")";
  switch (end.exitStatus) {
    case kRunAllNormal: return "";
    case kRunSomeFailed: return "a module did not end normally";
    case kRunUnusable:
      return client.baseName.empty() ? "the description or its files are unusable" : "its client files are unusable";
    default: return "QZMAIN ended with status " + std::to_string(end.exitStatus);
  }
}

}  // namespace qz::batch
