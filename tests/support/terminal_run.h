// Running a program on a pseudo terminal, as a user at a terminal would:
// the terminal is its standard input and output, and keys are typed as
// what it shows calls for them.
#pragma once

#include <string>
#include <vector>

namespace qz::testing {

// Once `waitFor` has been shown (after what the step before waited for),
// `type` is typed.
struct TerminalStep {
  std::string waitFor;
  std::string type;
};

struct TerminalRun {
  int exitStatus = -1;  // -1: it did not end in time and was killed
  std::string shown;    // every byte the program wrote to the terminal
};

// Runs `command` (through /bin/sh) in `folder`, standard input and output
// on a new terminal whose controlling process it is; standard error goes
// to stderr.txt in the folder. `raw`: the terminal starts raw (no echo, no
// output processing), so that what is shown is the program's bytes
// unchanged; otherwise it starts as a shell leaves it (cooked, echo on).
TerminalRun runOnTerminal(const std::string& folder, const std::string& command,
                          const std::vector<TerminalStep>& steps, bool raw);

}  // namespace qz::testing
