// Running QZMAIN or QZVIEW, the programs beside the server, for one view or
// print: in a process group of its own (a terminal's Ctrl-C reaches the
// server alone, which lets the run end), with no keyboard, what it says on
// standard output and standard error kept in a log. A run that does not end
// within its bound is killed, with everything it started.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"

namespace qz::serve {

struct ProgramRun {
  ProcessEnd end;
  std::string log;      // what it said
  std::string problem;  // why it did not start, or its end in words when not normal
  bool normal() const { return problem.empty(); }
};

// Runs the program `name` beside the server with `arguments` in `folder`
// ("" for the server's own), `environment` added; its log goes to `logPath`.
ProgramRun runProgram(const std::string& name, const std::vector<std::string>& arguments, const std::string& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment,
                      const std::string& logPath, int timeoutMilliseconds);

// Kills every run still going, with all it started: the server is
// stopping and will not wait for them.
void endRunningPrograms();

}  // namespace qz::serve
