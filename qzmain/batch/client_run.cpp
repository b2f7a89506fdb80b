#include "qzmain/batch/client_run.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "frame/client_files.h"
#include "platform/error_numbers.h"
#include "platform/files.h"
#include "description/client_description.h"
#include "clientfiles/client_copy.h"
#include "clientfiles/client_lock.h"
#include "clientfiles/client_run.h"
#include "platform/path_names.h"
#include "clientfiles/exit_status.h"

namespace qz::batch {
namespace {

ProcessStart failedStart(const std::string& detail, int error) {
  return {-1, err::fromErrno(error), detail + ": " + std::strerror(error), error};
}

// Copies the client's existing files into its folder as the client files
// of kCopyBase, each taken as the modules take it, with the files' folder
// locked for reading: the run then reads a private copy under its exact
// names, which also spares every module a search of a large archive folder
// for a name in another letter case. False when a file is not one the
// modules would take as it is (not a regular file, too large, a link out
// of its folder) or cannot be copied: the run then reads the files where
// they are, and says what is wrong as `print --base` would.
bool copyClient(const std::string& folder, const Client& client) {
  std::vector<CopiedFile> files;
  const std::pair<FileKind, const std::string*> kinds[] = {{FileKind::directory, &client.files.directory},
                                                           {FileKind::returnData, &client.files.returnData},
                                                           {FileKind::notepad, &client.files.notepad},
                                                           {FileKind::keptState, &client.files.keptState}};
  for (const auto& [kind, name] : kinds)
    if (!name->empty()) files.push_back({kind, *name});
  try {
    const run::ClientLock lock(client.baseName, run::ClientAccess::readOnly);
    return copyClientFiles(folderOf(client.baseName), files, folder).ok();
  } catch (const Refusal&) {
    return false;  // the folder cannot be locked: the run says so
  }
}

}  // namespace

ProcessStart startClient(WorkFolder& work, std::size_t index, const Client& client, bool preview) {
  const MadeFolder made = work.makeClientFolder(index);
  if (made.errorNumber != 0) return failedStart("cannot make its folder in " + work.name(), made.osError);
  const std::string& folder = made.path;
  const OpenedFile log = work.createFile(index, kLogName);
  if (log.errorNumber != 0) return failedStart("cannot make its log in " + work.name(), log.osError);
  // A description's files are written in the client's folder; existing
  // files are copied there, or else read where they are.
  const std::string copiedBase = folder + "/" + kCopyBase;
  std::vector<std::string> arguments{"print"};
  if (client.baseName.empty())
    arguments.insert(arguments.end(), {"--client", client.descriptionPath, "--base", copiedBase, "--working-copies"});
  else
    arguments.insert(arguments.end(), {"--base", copyClient(folder, client) ? copiedBase : client.baseName});
  arguments.insert(arguments.end(), {"--device", folder + "/" + kPrintedName});
  if (preview) arguments.insert(arguments.end(), {"--preview", folder + "/" + kPreviewName});
  const ProcessStart started = startProcess(
      clientRunLaunch("QZMAIN", arguments, folder, folder + "/qzstate.json", Redirection::descriptor(log.fd)));
  if (started.errorNumber != 0) static_cast<void>(writeAll(log.fd, started.detail + "\n"));  // why, when it can
  ::close(log.fd);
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
