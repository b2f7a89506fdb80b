#include "qzmain/batch/batch.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <thread>

#include "qzmain/batch/client_run.h"
#include "qzmain/batch/clients.h"
#include "qzmain/batch/report.h"

namespace qz {
namespace {

using namespace batch;
namespace fs = std::filesystem;

// Prints the clients, `jobs` at a time, until every one has ended; returns
// those that did not print normally. A client that printed normally leaves
// no working folder behind.
std::vector<Failure> printClients(const CheckedBatch& batch, std::size_t jobs, bool preview) {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t total = batch.clients.size();
  std::map<pid_t, std::string> running;
  std::vector<Failure> failures;
  std::size_t next = 0, done = 0;
  while (done < total) {
    while (running.size() < jobs && next < total) {
      const Client& client = batch.clients[next++];
      const ProcessStart started = startClient(client, batch.outFolder, preview);
      if (started.errorNumber != 0) {
        failures.push_back({client.name, started.detail});
        ++done;
        continue;
      }
      running[started.pid] = client.name;
    }
    if (running.empty()) continue;
    const ProcessEnd end = waitAnyProcess();
    if (end.errorNumber != 0) {
      // The runs still going cannot be told apart any more: each is a client
      // whose end is unknown, said as such.
      for (const auto& [pid, name] : running) failures.push_back({name, end.detail});
      done += running.size();
      running.clear();
      continue;
    }
    auto it = running.find(end.pid);
    if (it == running.end()) continue;
    const std::string name = it->second;
    running.erase(it);
    ++done;
    const std::string why = whyNotNormal(end);
    std::error_code ignored;
    if (why.empty()) fs::remove_all(workFolder(batch.outFolder, name), ignored);
    else failures.push_back({name, why});
    showProgress(done, failures.size(), total, start);
  }
  return failures;
}

}  // namespace

int printBatch(const BatchRequest& request) {
  const CheckedBatch batch = checkBatch(request);
  const std::size_t jobs = request.jobs > 0 ? static_cast<std::size_t>(request.jobs)
                                            : std::max(1u, std::thread::hardware_concurrency());
  const std::vector<Failure> failures = printClients(batch, jobs, request.preview);
  const int status = reportBatch(failures, batch.clients.size(), batch.outFolder);
  std::error_code ignored;
  if (failures.empty()) fs::remove_all(fs::path(batch.outFolder) / ".work", ignored);
  return status;
}

}  // namespace qz
