/*
 * Writes what a batch has to say to standard error: a progress line that rewrites itself while
 * clients run, then a summary built from their outcomes. The two share nothing but the terminal: a
 * batch stopped early leaves the progress line open, and the summary ends it before it writes. The
 * summary's count of printed clients also decides the exit status.
 */
#include "qzmain/batch/report.h"

#include <unistd.h>

#include <cstdio>

#include "platform/process.h"
#include "clientfiles/exit_status.h"
#include "platform/text_case.h"

namespace qz::batch {
namespace {

// "a, b, c": the names of the clients of one kind.
std::string namesOf(const std::vector<Outcome>& outcomes, Outcome::Kind kind) {
  std::string names;
  for (const Outcome& outcome : outcomes)
    if (outcome.kind == kind) appendListed(names, outcome.name);
  return names;
}

}  // namespace

void showProgress(std::size_t done, std::size_t failed, std::size_t total,
                  std::chrono::steady_clock::time_point start) {
  if (!::isatty(STDERR_FILENO)) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The mean time per client done, times those left: 4 of 10 done after 20 s gives 20 / 4 * 6 = 30
  // s. With none done it is 0, which avoids a division by zero.
  const double left = done ? elapsed / static_cast<double>(done) * static_cast<double>(total - done) : 0;
  // The carriage return goes back over the last line, and the trailing spaces cover what a longer
  // one left.
  std::fprintf(stderr, "\r%zu of %zu clients printed, %zu failed, about %.0f s left   ", done,
               total, failed, left);
  if (done == total) std::fprintf(stderr, "\n");
}

int reportBatch(const std::vector<Outcome>& outcomes, const std::string& outFolder, int stopSignal) {
  if (stopSignal != 0 && ::isatty(STDERR_FILENO)) std::fprintf(stderr, "\n");
  std::size_t printed = 0;
  for (const Outcome& outcome : outcomes) {
    if (outcome.kind == Outcome::Kind::printed) ++printed;
    if (outcome.kind != Outcome::Kind::failed && outcome.kind != Outcome::Kind::stopped) continue;
    const std::string log = outFolder + "/" + outcome.name + ".log";
    std::fprintf(stderr, "%s: %s%s%s\n", outcome.name.c_str(), outcome.why.c_str(),
                 outcome.logKept ? "; see " : "", outcome.logKept ? log.c_str() : "");
  }
  if (stopSignal != 0) {
    const std::string done = namesOf(outcomes, Outcome::Kind::printed);
    const std::string notStarted = namesOf(outcomes, Outcome::Kind::notStarted);
    std::fprintf(stderr, "QZMAIN: the batch was stopped (%s); printed normally: %s; not started: %s\n",
                 signalName(stopSignal).c_str(), done.empty() ? "none" : done.c_str(),
                 notStarted.empty() ? "none" : notStarted.c_str());
  }
  const std::size_t clients = outcomes.size();
  std::fprintf(stderr, "QZMAIN: %zu client%s: %zu printed normally, %zu did not\n", clients,
               clients == 1 ? "" : "s", printed, clients - printed);
  // One client stopped or not started is enough for kRunSomeFailed, as only Kind::printed was
  // counted.
  return printed == clients ? kRunAllNormal : kRunSomeFailed;
}

}  // namespace qz::batch
