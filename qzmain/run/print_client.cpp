// A print run from its request to its exit status.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "frame/amount_format.h"
#include "platform/message_text.h"
#include "platform/process.h"
#include "clientfiles/client_checks.h"
#include "clientfiles/client_lock.h"
#include "qzmain/run/device_lock.h"
#include "qzmain/run/module_runs.h"
#include "qzmain/run/preview.h"
#include "qzmain/run/printed_file.h"
#include "qzmain/run/run_folder.h"
#include "qzmain/run/stop_signals.h"
#include "qzmain/run/summary.h"
#include "qzmain/run/print_run.h"
#include "qzmain/run/request.h"
#include "qzmain/run/run_state.h"
#include "qzmain/run/watch.h"
#include "errors/run_time_error.h"

namespace qz {
namespace {

using namespace run;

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
  if (request.chain) {
    state.otherKeys[kQueueKey] = Json(run.queue).dump();
    state.otherKeys[kWatchedKey] = "true";
  }
  if (isPlainFileDevice(request.device)) state.otherKeys[kAppendOutputKey] = "true";
}

}  // namespace

int printClient(const PrintRequest& given) {
  // Everything is checked before anything is written.
  PrintRequest request = given;
  // Noted from here on, so that a stop at any step still removes the run's
  // folder and says what was done.
  const StopSignals stopSignals;
  RunFolder folder;
  if (!request.previewPath.empty() && !isPlainFileDevice(request.device)) {
    if (request.device != kScreenDevice)
      throw Refusal("a preview is made from a file: give --device a file name, or none");
    request.device = folder.printedPath();
  }
  CheckedRun run = checkRequest(request);
  const ClientLock lock(run.baseName, run.files ? ClientAccess::writes : ClientAccess::readOnly);
  if (run.files) writeClientFiles(*run.files, run.baseName, request.workingCopies ? Sync::none : Sync::files);
  // The device next (always after the client's folder): the printed file
  // holds this run alone.
  const DeviceLock device(request.device);
  if (const int stopped = stopSignalSeen()) {
    std::fprintf(stderr, "QZMAIN: the run was stopped (%s) before it began\n", signalName(stopped).c_str());
    return kRunStoppedBase + stopped;
  }

  // The client's files are written: from here on a failure is the run's.
  // Made once, here, after the client's files are written; the modules
  // add to it. Its folder and its kind were checked with the request.
  PrintedFile printed;
  try {
    if (isPlainFileDevice(request.device)) printed.start(request.device);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZMAIN: the run stopped: %s\n", failure.what());
    return kRunSomeFailed;
  }
  warnOfBlankHeads(run.state, run.files.has_value());
  if (run.files)
    for (const std::string& warning : run.files->warnings)
      std::fprintf(stderr, "QZMAIN: warning: %s\n", escapedControls(warning).c_str());
  for (const std::string& warning : clientWarnings(run.baseName))
    std::fprintf(stderr, "QZMAIN: warning: %s\n", warning.c_str());
  prepareRunState(run, request);
  const std::string statePath = folder.statePath();
  handOff(statePath, run.state);

  int status = kRunAllNormal;
  // What was printed is on the disk before the summary says so.
  if (request.chain) {
    status = watchQueue(statePath, printed);
  } else {
    const ModuleRuns runs = runModules(run.queue, statePath, folder.errorsPath(), printed);
    if (runs.readerGone) return kReaderGoneStatus;
    printed.sync();
    status = sayRun(runs.summary);
  }
  if (const int stopped = stopSignalSeen()) {
    std::fprintf(stderr, "QZMAIN: the run was stopped (%s)\n", signalName(stopped).c_str());
    return kRunStoppedBase + stopped;
  }
  if (!request.previewPath.empty() && status != kReaderGoneStatus) {
    timespec started{};
    ::clock_gettime(CLOCK_REALTIME, &started);
    started.tv_sec -= 1;  // a file system's times may be coarser than the clock's
    if (renderPreview(request.device, statePath, request.previewPath)) {
      const std::vector<std::string> written = previewFilesWritten(request.previewPath, started);
      std::string names = written.empty() ? request.previewPath : written.front();
      if (written.size() == 2) names += ", " + written.back();
      if (written.size() > 2)
        names += " to " + written.back() + " (" + std::to_string(written.size()) + " pages)";
      std::fprintf(stderr, "QZMAIN: preview in %s\n", names.c_str());
    } else
      status = kRunSomeFailed;
  }
  return status;
}

}  // namespace qz
