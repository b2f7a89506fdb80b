#include "qzmain/batch/client_run.h"

#include <unistd.h>

#include <cstring>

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
  ProcessLaunch launch{.program = programFolder() + "/QZMAIN",
                   .argv = {"QZMAIN", "print", "--client", client.descriptionPath, "--base",
                            folder + "/CLIENT", "--device", folder + "/" + kPrintedName,
                            "--working-copies"},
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

std::string whyNotNormal(const ProcessEnd& end) {
  if (end.signalNumber != 0) return "its run died (" + signalName(end.signalNumber) + ")";
  switch (end.exitStatus) {
    case kRunAllNormal: return "";
    case kRunSomeFailed: return "a module did not end normally";
    case kRunUnusable: return "the description or its files are unusable";
    default: return "QZMAIN ended with status " + std::to_string(end.exitStatus);
  }
}

}  // namespace qz::batch
