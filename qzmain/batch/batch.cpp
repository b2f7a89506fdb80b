#include "qzmain/batch/batch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>

#include "platform/process.h"
#include "qzmain/batch/client_run.h"
#include "qzmain/batch/clients.h"
#include "qzmain/batch/report.h"
#include "qzmain/batch/stop_signals.h"
#include "qzmain/batch/work_folder.h"

namespace qz::batch {
namespace {

struct Batch {
  const CheckedBatch& checked;
  bool preview;
  WorkFolder& work;
  std::vector<Outcome>& outcomes;
};

// Puts a client's outputs in place when it printed normally (else they go
// with its folder), then its log, then removes its folder.
void finishClient(const Batch& batch, std::size_t index, std::string why, bool stopping) {
  Outcome& outcome = batch.outcomes[index];
  if (why.empty()) {
    std::vector<std::pair<const char*, std::string>> outputs{{kPrintedName, outcome.name + ".prn"}};
    if (batch.preview) outputs.emplace_back(kPreviewName, outcome.name + ".pdf");
    for (const auto& [name, finalName] : outputs)
      if (const int error = batch.work.place(index, name, finalName)) {
        why = "cannot put " + finalName + " in place: " + std::strerror(error);
        break;
      }
  }
  outcome.kind = why.empty() ? Outcome::Kind::printed : stopping ? Outcome::Kind::stopped : Outcome::Kind::failed;
  outcome.why = stopping && !why.empty() ? "stopped with the batch: " + why : why;
  const int logError = batch.work.place(index, kLogName, outcome.name + ".log");
  outcome.logKept = logError == 0;
  if (logError) outcome.why += std::string(" (its log could not be kept: ") + std::strerror(logError) + ")";
  batch.work.syncPlaced();
  if (const int error = batch.work.removeClientFolder(index))
    std::fprintf(stderr, "QZMAIN: cannot remove %s/%s/%zu: %s\n", batch.checked.outFolder.c_str(),
                 batch.work.name().c_str(), index, std::strerror(error));
}

// Prints the clients, `jobs` at a time, until every one has ended or a
// signal stops the batch.
void printClients(const Batch& batch, StopSignals& stop, std::size_t jobs) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t total = batch.checked.clients.size();
  std::map<pid_t, std::size_t> running;  // a client's leader, and its index
  std::size_t next = 0, done = 0, failed = 0;
  auto ended = [&](std::size_t index, const std::string& why) {
    finishClient(batch, index, why, stop.signalNumber() != 0);
    ++done;
    if (batch.outcomes[index].kind != Outcome::Kind::printed) ++failed;
    showProgress(done, failed, total, start);
  };
  while (true) {
    while (stop.signalNumber() == 0 && running.size() < jobs && next < total) {
      const std::size_t index = next++;
      const ProcessStart started = startClient(batch.work, index, batch.checked.clients[index], batch.preview);
      if (started.errorNumber != 0) {
        ended(index, started.detail);
        continue;
      }
      stop.add(started.pid);
      running[started.pid] = index;
    }
    if (running.empty()) break;
    const ProcessEnd end = waitAnyProcess();
    if (end.errorNumber != 0) {
      // The runs still going cannot be told apart any more: each is a
      // client whose end is unknown, said as such, and stopped.
      for (const auto& [group, index] : running) {
        StopSignals::endGroup(group);
        stop.remove(group);
        ended(index, end.detail);
      }
      running.clear();
      continue;
    }
    const auto it = running.find(end.pid);
    if (it == running.end()) continue;  // an orphan of a client's run
    const std::size_t index = it->second;
    running.erase(it);
    // Nothing of the client's run may still write into its folder.
    StopSignals::endGroup(end.pid);
    stop.remove(end.pid);
    ended(index, whyNotNormal(end, batch.checked.clients[index]));
  }
}

}  // namespace

int printBatch(const BatchRequest& request) {
  const CheckedBatch checked = checkBatch(request);
  const std::size_t jobs = request.jobs > 0 ? static_cast<std::size_t>(request.jobs)
                                            : std::max(1u, std::thread::hardware_concurrency());
  std::vector<Outcome> outcomes;
  for (const Client& client : checked.clients) outcomes.push_back({client.name, Outcome::Kind::notStarted, "", false});
  // A client's modules left behind by a run that was killed come back to
  // the batch, which sees them end.
  adoptOrphans();
  // A signal from here on stops the batch as a whole: the work folder is
  // removed and the summary said.
  const std::size_t atOnce = std::min(jobs, checked.clients.size());
  StopSignals stop(atOnce);
  WorkFolder work(checked.outFolder);
  printClients({checked, request.preview, work, outcomes}, stop, atOnce);
  return reportBatch(outcomes, checked.outFolder, stop.signalNumber());
}

}  // namespace qz::batch
