/*
 * Runs a module program as a child process in a temporary client folder and gathers what it leaves
 * behind. The state travels through qzstate.json in both directions: written before the run, read
 * back after it. A state built here takes its values from the description last written, so the
 * description has to be written first. The remaining helpers judge a result: whether it ended in a
 * report, and where a page departs from the expected one.
 */
#include "tests/support/module_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "description/client_description.h"

namespace qz::testing {
namespace fs = std::filesystem;

ScratchClient::ScratchClient() {
  // mkdtemp fills in the X's in place, so it needs a writable buffer, which afterwards holds the
  // real folder name.
  std::string pattern = (fs::temp_directory_path() / "qzclient.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
  folder_ = pattern;
}

ScratchClient::~ScratchClient() {
  // With an error code, remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

void ScratchClient::write(const nlohmann::json& description) {
  description_ = description;
  writeClientFiles(description, baseName());
}

void ScratchClient::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ScratchClient::readFile(const std::string& name) const {
  // A file that cannot be opened reads as "", the same as an empty one; outputExists tells the two
  // apart for out.prn.
  std::ifstream in(path(name), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

SharedState ScratchClient::state() const {
  SharedState state;
  applyDescriptionState(description_, state);
  state.clientBaseName = baseName();
  state.outputDevice = "out.prn";
  return state;
}

ModuleResult ScratchClient::run(const std::string& program, const SharedState& state) const {
  return runWithStateText(program, serializeSharedState(state));
}

ModuleResult ScratchClient::runWithStateText(const std::string& program,
                                             const std::string& stateText,
                                             const std::string& extraEnvironment) const {
  writeFile("qzstate.json", stateText);
  std::error_code ignored;
  // Output left by an earlier run on this client would otherwise be taken for this run's.
  fs::remove(path("out.prn"), ignored);
  // extraEnvironment stands unquoted so that the shell splits it into separate NAME=value words
  // for env.
  std::string command = "cd '" + folder_ + "' && env QZSTATE=qzstate.json " + extraEnvironment +
                        " '" + QZ_BIN_DIR + "/" + program + "' </dev/null 2>stderr.txt";
  int status = std::system(command.c_str());
  ModuleResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.outputExists = fs::exists(path("out.prn"));
  result.printed = readFile("out.prn");
  result.errors = readFile("stderr.txt");
  // A state file that does not parse leaves result.state at its defaults, and the rest of the
  // result is still returned.
  try {
    result.state = parseSharedState(readFile("qzstate.json"), "qzstate.json");
  } catch (const StateFileError&) {
  }
  return result;
}

bool endedInReport(const ModuleResult& result) {
  auto outcome = result.state.otherKeys.find(kModuleOutcomeKey);
  return outcome != result.state.otherKeys.end() &&
         nlohmann::json::parse(outcome->second).contains("report");
}

std::string reportLine(const std::string& module, int number, int lineLabel,
                       const std::string& message) {
  return module + ": error " + std::to_string(number) +
         (lineLabel != 0 ? " at line " + std::to_string(lineLabel) : std::string()) + ": " + message;
}

std::string expectedPage(const std::string& name) {
  std::ifstream in(std::string(QZ_SOURCE_DIR) + "/tests/expected/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("no expected page " + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  if (at == expected.size() && at == actual.size()) return "identical";
  std::size_t line = 1, lineStart = 0;
  for (std::size_t i = 0; i < at; ++i)
    if (expected[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  auto excerpt = [&](const std::string& s) {
    std::size_t end = s.find('\n', lineStart);
    return lineStart < s.size() ? s.substr(lineStart, end == std::string::npos ? end : end - lineStart)
                                : std::string("<end>");
  };
  return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) +
         "\n expected: " + excerpt(expected) + "\n actual:   " + excerpt(actual);
}

}  // namespace qz::testing
