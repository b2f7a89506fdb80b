#include "qzmain/run/request.h"

#include "frame/client_files.h"
#include "platform/files.h"
#include "qzmain/run/module_list.h"

namespace qz {

bool isPlainFileDevice(const std::string& device) {
  return device != kScreenDevice && !device.empty() && device.back() != ':';
}

namespace run {
namespace {

std::vector<std::string> queueOf(const std::vector<std::string>& asked) {
  if (asked.empty()) return knownModules();
  std::vector<std::string> queue;
  for (const std::string& name : asked) {
    std::optional<std::string> known = knownModule(name);
    if (!known) {
      std::string list;
      for (const std::string& module : knownModules()) list += (list.empty() ? "" : ", ") + module;
      throw DescriptionError("no module \"" + name + "\"; the modules are " + list);
    }
    queue.push_back(*known);
  }
  return queue;
}

}  // namespace

CheckedRun checkRequest(const PrintRequest& request) {
  CheckedRun run;
  run.queue = queueOf(request.modules);
  if (request.device.empty()) throw DescriptionError("no output device: give --device");
  run.baseName = request.baseName;
  if (!request.descriptionPath.empty()) {
    nlohmann::json description = readDescriptionFile(request.descriptionPath);
    run.files = prepareClientFiles(description);
    applyDescriptionState(description, run.state);
    if (run.baseName.empty()) run.baseName = descriptionBaseName(description, request.descriptionPath);
    return run;
  }
  if (run.baseName.empty()) throw DescriptionError("name a client: --client or --base");
  if (!resolveAnyCase(directoryPath(run.baseName)) && !resolveAnyCase(returnDataPath(run.baseName)))
    throw DescriptionError("no client files " + run.baseName + ".FOR or " + run.baseName + ".CLI");
  // The state values QZMAIN write kept beside the files.
  if (std::optional<std::string> saved = resolveAnyCase(savedStatePath(run.baseName)))
    applyDescriptionState(nlohmann::json{{"state", readDescriptionFile(*saved)}}, run.state);
  return run;
}

}  // namespace run
}  // namespace qz
