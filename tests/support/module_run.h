// Running module programs the way the main module does, for end-to-end
// tests: a scratch folder holding a client's files and a state file, the
// program started there with no terminal, and what it printed read back as
// the printer's bytes.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "state/shared_state.h"

namespace qz::testing {

struct ModuleResult {
  int exitStatus = -1;
  std::string printed;   // the bytes of the output file ("" when none)
  bool outputExists = false;
  std::string errors;    // what the program wrote on standard error
  SharedState state;     // the state file after the run
};

class ScratchClient {
 public:
  ScratchClient();
  ~ScratchClient();
  ScratchClient(const ScratchClient&) = delete;
  ScratchClient& operator=(const ScratchClient&) = delete;

  const std::string& folder() const { return folder_; }
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  // The client's base name in the folder: <folder>/CLIENT.
  std::string baseName() const { return path("CLIENT"); }

  // Writes the client files of a description (and keeps its state values
  // for state()).
  void write(const nlohmann::json& description);
  // Writes a file of raw bytes into the folder.
  void writeFile(const std::string& name, const std::string& bytes) const;
  std::string readFile(const std::string& name) const;

  // A fresh state for this client printing into the file "out.prn", with
  // no module to start afterwards.
  SharedState state() const;

  // Runs bin/PROGRAM in the folder with the state written first.
  ModuleResult run(const std::string& program, const SharedState& state) const;
  // Runs a program with the state file as given, byte for byte.
  ModuleResult runWithStateText(const std::string& program, const std::string& stateText,
                                const std::string& extraEnvironment = {}) const;

 private:
  std::string folder_;
  nlohmann::json description_;
};

// True when the module's moduleOutcome in the state after the run holds a
// report.
bool endedInReport(const ModuleResult& result);

// The start of the one line a module without a terminal writes for a
// report, up to the failing step's detail: "QZP2210: error 68: Device
// unavailable", or "QZPNOTE: error 75 at line 100: ..." for a step with a
// line label.
std::string reportLine(const std::string& module, int number, int lineLabel,
                       const std::string& message);

// The bytes of a reviewed expected page under tests/expected/.
std::string expectedPage(const std::string& name);

// Where two byte strings first differ, as "line L, column C: ..." for a
// failing comparison.
std::string firstDifference(const std::string& expected, const std::string& actual);

}  // namespace qz::testing
