// What a batch says: a progress line on a terminal, and the summary.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qz::batch {

// A client that did not print normally.
struct Failure {
  std::string name;
  std::string why;
};

// The progress line on a terminal (standard error): done, failed, time left.
void showProgress(std::size_t done, std::size_t failed, std::size_t total,
                  std::chrono::steady_clock::time_point start);

// Names every failed client with its log, then the batch's line; returns
// the batch's exit status.
int reportBatch(const std::vector<Failure>& failures, std::size_t clients, const std::string& outFolder);

}  // namespace qz::batch
