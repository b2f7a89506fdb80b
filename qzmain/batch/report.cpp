#include "qzmain/batch/report.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "qzmain/run/exit_status.h"

namespace qz::batch {

void showProgress(std::size_t done, std::size_t failed, std::size_t total,
                  std::chrono::steady_clock::time_point start) {
  if (!::isatty(STDERR_FILENO)) return;
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double left = done ? elapsed / static_cast<double>(done) * static_cast<double>(total - done) : 0;
  std::fprintf(stderr, "\r%zu of %zu clients printed, %zu failed, about %.0f s left   ", done,
               total, failed, left);
  if (done == total) std::fprintf(stderr, "\n");
}

int reportBatch(const std::vector<Failure>& failures, std::size_t clients, const std::string& outFolder) {
  for (const Failure& failure : failures)
    std::fprintf(stderr, "%s: %s; see %s\n", failure.name.c_str(), failure.why.c_str(),
                 (std::filesystem::path(outFolder) / (failure.name + ".log")).c_str());
  std::fprintf(stderr, "QZMAIN: %zu client%s: %zu printed normally, %zu did not\n", clients,
               clients == 1 ? "" : "s", clients - failures.size(), failures.size());
  return failures.empty() ? kRunAllNormal : kRunSomeFailed;
}

}  // namespace qz::batch
