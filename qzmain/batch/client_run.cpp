#include "qzmain/batch/client_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "frame/client_files.h"
#include "platform/error_numbers.h"
#include "platform/files.h"
#include "description/client_description.h"
#include "clientfiles/client_lock.h"
#include "clientfiles/exit_status.h"

namespace qz::batch {
namespace {

ProcessStart failedStart(const std::string& detail, int error) {
  return {-1, err::fromErrno(error), detail + ": " + std::strerror(error), error};
}

// The kept names are read as a description is; past this they are the
// run's to refuse.
constexpr long long kMaxKeptStateBytes = 64LL << 20;

// Copies the client's existing files into its folder as the client files
// of kCopiedBase, each taken as the modules take it, with the files'
// folder locked for reading: the run then reads a private copy under its
// exact names, which also spares every module a search of a large archive
// folder for a name in another letter case. False when a file is not one
// the modules would take as it is (not a regular file, too large, a link
// out of its folder) or cannot be copied: the run then reads the files
// where they are, and says what is wrong as `print --base` would.
bool copyClientFiles(WorkFolder& work, std::size_t index, const Client& client) {
  const std::string from = client.baseName.substr(0, client.baseName.rfind('/') + 1);
  const std::string to = std::string(kCopiedBase);
  const struct {
    const std::string& name;
    std::string copy;
    long long maxBytes;
    bool insideFolder;
  } files[] = {
      {client.files.directory, directoryPath(to), maxClientFileBytes(kDirectoryRecordLength), true},
      {client.files.returnData, returnDataPath(to), maxClientFileBytes(kReturnRecordLength), true},
      {client.files.notepad, notepadPath(to), kMaxNotepadBytes, true},
      {client.files.keptState, savedStatePath(to), kMaxKeptStateBytes, false},
  };
  try {
    const run::ClientLock lock(client.baseName, run::ClientAccess::readOnly);
    for (const auto& file : files) {
      if (file.name.empty()) continue;
      const OpenedFile opened = openDataFile(from + file.name, file.maxBytes, file.insideFolder, false);
      if (opened.fd < 0) return false;
      int error = 0;
      const int copy = work.createFile(index, file.copy, error);
      const bool copied = copy >= 0 && copyFileData(opened.fd, copy).ok();
      ::close(opened.fd);
      if (copy >= 0) ::close(copy);
      if (!copied) return false;
    }
  } catch (const Refusal&) {
    return false;  // the folder cannot be locked: the run says so
  }
  return true;
}

}  // namespace

ProcessStart startClient(WorkFolder& work, std::size_t index, const Client& client, bool preview) {
  int error = 0;
  const std::string folder = work.makeClientFolder(index, error);
  if (folder.empty()) return failedStart("cannot make its folder in " + work.name(), error);
  const int log = work.createFile(index, kLogName, error);
  if (log < 0) return failedStart("cannot make its log in " + work.name(), error);
  // A description's files are written in the client's folder; existing
  // files are copied there, or else read where they are.
  const std::string copiedBase = folder + "/" + kCopiedBase;
  std::vector<std::string> argv{"QZMAIN", "print"};
  if (client.baseName.empty())
    argv.insert(argv.end(),
                {"--client", client.descriptionPath, "--base", copiedBase, "--working-copies"});
  else
    argv.insert(argv.end(),
                {"--base", copyClientFiles(work, index, client) ? copiedBase : client.baseName});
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
    case kRefusedStatus:
      return client.baseName.empty() ? "the description or its files are unusable" : "its client files are unusable";
    default: return "QZMAIN ended with status " + std::to_string(end.exitStatus);
  }
}

}  // namespace qz::batch
