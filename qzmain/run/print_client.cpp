// A print run from its request to its exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "frame/amount_format.h"
#include "qzmain/run/preview.h"
#include "qzmain/run/print_run.h"
#include "qzmain/run/request.h"
#include "qzmain/run/run_state.h"
#include "qzmain/run/watch.h"

namespace qz {
namespace {

using namespace run;

// The output file of a print run is created or emptied once, here; the
// modules add to it.
void startOutputFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    throw DescriptionError("cannot create the output file " + path + ": " + std::strerror(errno));
  ::close(fd);
}

// Says which form heads will be blank for want of the client's names.
void warnOfBlankHeads(const SharedState& state, bool fromDescription) {
  const std::pair<const char*, const std::string*> heads[] = {
      {"returnNames", &state.returnNames}, {"taxpayerSsn", &state.taxpayerSsn}};
  for (const auto& [name, value] : heads) {
    if (value->empty())
      std::fprintf(stderr, "QZMAIN: %s is empty: the form heads will show none (%s)\n", name,
                   fromDescription ? "give it in the description's \"state\""
                                   : "write the client with QZMAIN write from a description that has it");
  }
}

// The state the first module of the run reads.
void prepareRunState(CheckedRun& run, const PrintRequest& request) {
  SharedState& state = run.state;
  state.clientBaseName = run.baseName;
  state.outputDevice = request.device;
  state.runMode = static_cast<std::int16_t>(request.runMode);
  // As the main module leaves it after the modules it ran before.
  state.amountPattern = std::string(kStandardPattern);
  state.otherKeys[kQueueKey] = Json(run.queue).dump();
  state.otherKeys[kWatchedKey] = "true";
  if (isPlainFileDevice(request.device)) state.otherKeys[kAppendOutputKey] = "true";
}

}  // namespace

int printClient(const PrintRequest& given) {
  // Everything is checked before anything is written.
  PrintRequest request = given;
  std::optional<TemporaryFile> previewed;
  if (!request.previewPath.empty() && !isPlainFileDevice(request.device)) {
    if (request.device != kScreenDevice)
      throw DescriptionError("a preview is made from a file: give --device a file name, or none");
    previewed.emplace();
    request.device = previewed->path();
  }
  CheckedRun run = checkRequest(request);

  if (isPlainFileDevice(request.device)) startOutputFile(request.device);
  if (run.files) writeClientFiles(*run.files, run.baseName);
  warnOfBlankHeads(run.state, run.files.has_value());
  prepareRunState(run, request);
  const std::string statePath = stateFilePath();
  saveSharedState(statePath, run.state);

  int status = watchQueue(statePath);
  if (!request.previewPath.empty() && status != kRunReaderGone) {
    if (renderPreview(request.device, statePath, request.previewPath))
      std::fprintf(stderr, "QZMAIN: preview in %s\n", request.previewPath.c_str());
    else
      status = kRunSomeFailed;
  }
  return status;
}

}  // namespace qz
