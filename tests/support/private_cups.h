// A print spooler of the test's own, for tests that print through `lp` as an
// office does: cupsd started with its own configuration, spool, state and
// log folders and a Unix socket, all in one temporary folder, so that it
// neither sees nor disturbs the machine's spooler.
//
// Every queue is raw and its device is a backend of the spooler's own (a
// script in the private ServerBin's backend/ folder; the other folders are
// the system's): it appends each job to the queue's file and keeps a copy of
// each job by itself, so a test reads exactly the bytes a printer on the
// queue would get. Running as root, cupsd runs as the unprivileged user
// nobody (it refuses root).
//
// The spooler is stopped and its folder removed when the object goes, also
// when a test fails; every wait is bounded.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace qz::testing {

class PrivateCups {
 public:
  // Starts a spooler with the queues named (enabled, accepting). Null when
  // cupsd or lp is not installed, with the reason in `whyNot`; a spooler
  // that is installed but does not start is a std::runtime_error holding
  // its log.
  static std::unique_ptr<PrivateCups> start(const std::vector<std::string>& queues,
                                            std::string& whyNot);
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  // The spooler's socket, for `lp -h`.
  const std::string& socket() const { return socket_; }

  // Waits until no queue holds a job that has not completed. False when
  // that has not happened within `seconds`.
  bool waitUntilIdle(int seconds) const;

  // Every byte the queue's device received, in the order received.
  std::string delivered(const std::string& queue) const;
  // Each job the queue's device received, by itself, in job order.
  std::vector<std::string> deliveredJobs(const std::string& queue) const;

  // The spooler's error log and its jobs' states, for a failure message.
  std::string diagnostics() const;

 private:
  explicit PrivateCups(std::string folder);
  void launch(const std::vector<std::string>& queues);
  void stop();

  std::string folder_;
  std::string socket_;
  pid_t daemon_ = -1;
};

}  // namespace qz::testing
