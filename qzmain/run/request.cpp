#include "qzmain/run/request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/message_text.h"
#include "frame/client_files.h"
#include "platform/device_table.h"
#include "platform/files.h"
#include "qzmain/run/module_choice.h"
#include "platform/path_names.h"
#include "platform/text_case.h"
#include "qzmain/run/module_list.h"
#include "clientfiles/same_file.h"
#include "description/nearest_name.h"
#include "description/run_bounds.h"

namespace qz {

bool isPlainFileDevice(const std::string& device) {
  // A final ':' marks a printer. The test for an empty name must stand before back(), which is
  // undefined on an empty string.
  return device != kScreenDevice && !device.empty() && device.back() != ':';
}

namespace run {
namespace {

std::vector<std::string> queueOf(const std::vector<std::string>& asked) {
  if (asked.empty()) return knownModules();
  std::vector<std::string> queue;
  for (const std::string& name : asked) {
    std::optional<std::string> known = knownModule(name);
    // A form's number alone ("2210", "w2") is its module's.
    if (!known) known = knownModule("QZP" + name);
    if (!known) {
      // The nearest module to the name as a program's name: "2201" as QZP2201.
      const bool program = editDistance(name.substr(0, 3), "QZP") == 0;
      throw Refusal("no module \"" + escapedControls(name) + "\"; the modules are " + joined(knownModules()) +
                             didYouMean(program ? name : "QZP" + name, knownModules()));
    }
    queue.push_back(*known);
  }
  return queue;
}

// A file the run will create or empty, and write: an existing plain file
// (or a character device, /dev/null) that may be written, or a new name in
// a folder that may be written. `what` names it in the message.
void checkWritableFile(const std::string& path, const std::string& what) {
  struct stat found;
  if (::stat(path.c_str(), &found) == 0) {
    if (!S_ISREG(found.st_mode) && !S_ISCHR(found.st_mode))
      throw Refusal(what + " " + path + " is not a plain file" +
                             (S_ISDIR(found.st_mode) ? " but a folder" : ""));
    if (::access(path.c_str(), W_OK) != 0)
      throw Refusal("cannot write " + what + " " + path + ": " + std::strerror(errno));
    return;
  }
  if (errno != ENOENT)
    throw Refusal("cannot write " + what + " " + path + ": " + std::strerror(errno));
  const std::string folder = folderOf(path);
  struct stat parent;
  if (::stat(folder.c_str(), &parent) != 0 || !S_ISDIR(parent.st_mode))
    throw Refusal("cannot write " + what + " " + path + ": there is no folder " + folder);
  if (::access(folder.c_str(), W_OK | X_OK) != 0)
    throw Refusal("cannot write " + what + " " + path + ": " + std::strerror(errno));
}

// A printer's port or file, opened as a module opens it but never created:
// a port that is missing or refuses is said once, here, rather than by
// every module of the run.
void checkPrinterTarget(const std::string& device, const std::string& target) {
  if (target.starts_with("|")) return;  // a command, started by the module
  const int fd = ::open(target.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return;
  }
  if (errno == ENOENT && !target.starts_with("/dev/")) {
    checkWritableFile(target, "the file of " + device);
    return;
  }
  throw Refusal("cannot open " + device + " (" + target + " in the device table): " +
                         std::strerror(errno) + "; nothing was printed");
}

// A device name that is a known device without its colon ("SCRN", "lpt1")
// is almost surely that device: a file of that name is "./SCRN".
void refuseDeviceWithoutColon(const std::string& device) {
  if (device.find_first_of("/:") != std::string::npos) return;
  std::string upper = device;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const std::string named = upper + ":";
  bool known = named == kScreenDevice;
  for (const char* port : {"LPT1:", "LPT2:", "LPT3:", "COM1:", "COM2:", "COM3:", "COM4:", "PRN:"})
    known = known || named == port;
  known = known || lookUpPrinter(named).errorNumber == 0;
  if (known)
    throw Refusal("--device " + escapedControls(device) + " is a device name without its colon: did you mean " +
                           named + "? (for a file of that name give ./" + escapedControls(device) + ")");
}

// The device once, before anything is written: a printer the table has and
// whose port opens, a file that can be written.
void checkDevice(const std::string& device) {
  if (device.empty()) throw Refusal("no output device: give --device");
  if (device == kScreenDevice) return;
  if (device.back() == ':') {
    const PrinterEntry entry = lookUpPrinter(device);
    if (entry.errorNumber != 0) throw Refusal(entry.detail);
    checkPrinterTarget(device, entry.target);
    return;
  }
  refuseDeviceWithoutColon(device);
  checkWritableFile(device, "the device file");
}

void checkPreview(const std::string& previewPath) {
  if (previewPath.empty()) return;
  if (!endsWithIgnoringCase(previewPath, ".pdf") && !endsWithIgnoringCase(previewPath, ".png"))
    throw Refusal("the preview " + previewPath + " must end in .pdf or .png");
  checkWritableFile(previewPath, "the preview");
}

// No output may land on what the run reads.
void checkOutputsAgainstInputs(const PrintRequest& request, const CheckedRun& run) {
  std::vector<std::string> inputs = clientFilesOf(run.baseName);
  inputs.push_back(request.descriptionPath);
  inputs.push_back(deviceTablePath());
  if (isPlainFileDevice(request.device)) refuseOutputOnInput(request.device, "the device file", inputs);
  if (!request.previewPath.empty()) {
    // The preview is rendered from the device file, so that file counts as an input here and the
    // two may not be the same.
    if (isPlainFileDevice(request.device)) inputs.push_back(request.device);
    refuseOutputOnInput(request.previewPath, "the preview", inputs);
  }
}

std::string fileNameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool sameNameAnyCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// --base with a description says where that client's files go; a base of
// another client's name would put this client's data in that client's
// files.
void refuseAnotherClientsBase(const PrintRequest& request, const std::string& described) {
  const std::string client = fileNameOf(described), named = fileNameOf(request.baseName);
  if (sameNameAnyCase(client, named)) return;
  throw Refusal("--client " + request.descriptionPath + " describes the client " + client +
                         ", but --base " + request.baseName + " names the client " + named + ", so " +
                         client + "'s data would be written into " + named + "'s files: give --client " +
                         request.descriptionPath +
                         " alone to write and print " + client + " (or --base FOLDER/" + client +
                         " to keep its files in another folder), or --base " + request.baseName +
                         " alone to print " + named + "'s files as they are");
}

// The client: a description checked whole, or existing files.
CheckedRun checkClient(const PrintRequest& request) {
  CheckedRun run;
  run.queue = queueOf(request.modules);
  run.baseName = request.baseName;
  if (!request.descriptionPath.empty()) {
    nlohmann::json description = readDescriptionFile(request.descriptionPath);
    run.files = prepareClientFiles(description);
    applyDescriptionState(description, run.state);
    const std::string described = descriptionBaseName(description, request.descriptionPath);
    if (run.baseName.empty()) run.baseName = described;
    else if (!request.workingCopies) refuseAnotherClientsBase(request, described);
    return run;
  }
  if (run.baseName.empty()) throw Refusal("name a client: --client or --base");
  if (!resolveAnyCase(directoryPath(run.baseName)) && !resolveAnyCase(returnDataPath(run.baseName)))
    throw Refusal("no client files " + run.baseName + ".FOR or " + run.baseName + ".CLI");
  // The state values QZMAIN write kept beside the files.
  if (std::optional<std::string> saved = resolveAnyCase(savedStatePath(run.baseName)))
    applyDescriptionState(nlohmann::json{{"state", readDescriptionFile(*saved, FileKind::keptState)}}, run.state);
  return run;
}

}  // namespace

CheckedRun checkRequest(const PrintRequest& request) {
  CheckedRun run = checkClient(request);
  checkStateBounds(run.state, "the client " + run.baseName);
  if (request.modules.empty()) run.queue = modulesForClient(run.state);
  checkDevice(request.device);
  checkPreview(request.previewPath);
  checkOutputsAgainstInputs(request, run);
  return run;
}

}  // namespace run
}  // namespace qz
