// QZMAIN: the stand-in for the package's main module.
//
//   QZMAIN write DESCRIPTION [--base NAME]    client files from a description
//   QZMAIN dump --base NAME                   the description of client files
//   QZMAIN print (--client DESCRIPTION | --base NAME) [--device D]
//                [--run-mode N] [--modules QZP2210,...]
//
// Printing fills a fresh shared state, keeps the modules still to run in a
// queue of its own in the state file and starts the first one with
// returnModule "QZMAIN". Every module ends by starting QZMAIN again (with no
// arguments), which starts the next; when the queue is empty it writes a
// summary line per module on standard error and ends the run.

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "frame/amount_format.h"
#include "frame/shared_state.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/module_start.h"
#include "qzmain/client_description.h"

namespace qz {
namespace {

using Json = nlohmann::json;

constexpr const char* kQueueKey = "qzmainQueue";
constexpr const char* kSummaryKey = "qzmainSummary";
constexpr const char* kRunningKey = "qzmainRunning";

const char* const kAllModules[] = {"QZPW2",  "QZP2210", "QZP4255", "QZP4137",
                                   "QZP3903", "QZP8814", "QZP8615", "QZPEST",
                                   "QZP1040Z", "QZP6251", "QZP3800", "QZPNOTE"};

Json readDescription(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw DescriptionError("cannot read " + path);
  std::stringstream text;
  text << in.rdbuf();
  Json description = Json::parse(text.str(), nullptr, false);
  if (description.is_discarded()) throw DescriptionError(path + " is not valid JSON");
  return description;
}

// The base name a description names, taken beside the description file.
std::string baseNameOf(const Json& description, const std::string& descriptionPath) {
  std::string name = description.value("client", std::string());
  if (name.empty()) {
    name = descriptionPath;
    std::string::size_type dot = name.rfind('.');
    std::string::size_type slash = name.rfind('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.erase(dot);
    return name;
  }
  if (name[0] == '/') return name;
  std::string::size_type slash = descriptionPath.rfind('/');
  return slash == std::string::npos ? name : descriptionPath.substr(0, slash + 1) + name;
}

std::string key(const SharedState& state, const char* name) {
  auto it = state.otherKeys.find(name);
  return it == state.otherKeys.end() ? std::string() : it->second;
}

// Starts the next queued module, or ends the run with the summary.
int continueQueue(SharedState& state, const std::string& statePath) {
  Json queue = Json::parse(key(state, kQueueKey), nullptr, false);
  Json summary = Json::parse(key(state, kSummaryKey), nullptr, false);
  if (!queue.is_array()) queue = Json::array();
  if (!summary.is_array()) summary = Json::array();

  std::string running = key(state, kRunningKey);
  if (!running.empty()) {
    // What the module that just ended left for the main module.
    std::string line = Json::parse(running).get<std::string>() + ": instanceCount " +
                       std::to_string(state.instanceCount);
    if (state.formNumber) line += ", formNumber " + std::to_string(state.formNumber);
    if (state.tipModuleMarker) line += ", tipModuleMarker " + std::to_string(state.tipModuleMarker);
    summary.push_back(line);
  }

  while (!queue.empty()) {
    std::string next = queue[0].get<std::string>();
    queue.erase(0);
    state.otherKeys[kQueueKey] = queue.dump();
    state.otherKeys[kRunningKey] = Json(next).dump();
    state.otherKeys[kSummaryKey] = summary.dump();
    state.instanceCount = 0;
    state.returnModule = "QZMAIN";
    saveSharedState(statePath, state);
    int number = startProgram(next);
    summary.push_back(next + ": could not be started (error " + std::to_string(number) + ")");
  }

  for (const Json& line : summary) std::fprintf(stderr, "%s\n", line.get<std::string>().c_str());
  state.otherKeys.erase(kQueueKey);
  state.otherKeys.erase(kRunningKey);
  state.otherKeys.erase(kSummaryKey);
  state.returnModule.clear();
  saveSharedState(statePath, state);
  return 0;
}

int print(const std::string& descriptionPath, std::string baseName, const std::string& device,
          int runMode, std::vector<std::string> modules) {
  SharedState state;
  if (!descriptionPath.empty()) {
    Json description = readDescription(descriptionPath);
    if (baseName.empty()) baseName = baseNameOf(description, descriptionPath);
    writeClientFiles(description, baseName);
    applyDescriptionState(description, state);
  }
  if (baseName.empty()) throw DescriptionError("name a client: --client or --base");
  if (modules.empty()) {
    // All modules this installation has.
    for (const char* name : kAllModules)
      if (::access((programFolder() + "/" + name).c_str(), X_OK) == 0) modules.push_back(name);
  }
  for (const std::string& name : modules)
    if (!isBareProgramName(name)) throw DescriptionError("\"" + name + "\" is not a module name");
  state.clientBaseName = baseName;
  state.outputDevice = device;
  state.runMode = static_cast<std::int16_t>(runMode);
  // As the modules leave it: QZPW2 prints with the pattern it is handed.
  state.amountPattern = std::string(kStandardPattern);
  state.otherKeys[kQueueKey] = Json(modules).dump();
  return continueQueue(state, stateFilePath());
}

}  // namespace
}  // namespace qz

int main(int argc, char** argv) {
  using namespace qz;
  if (argc == 1) {
    // Started again by a module at its end.
    std::string path = stateFilePath();
    SharedState state;
    try {
      state = loadSharedState(path);
    } catch (const StateFileError& problem) {
      std::fprintf(stderr, "QZMAIN: %s\n", problem.what());
      return 2;
    }
    if (state.otherKeys.count(kQueueKey) == 0) {
      std::fprintf(stderr, "QZMAIN: nothing to do; see QZMAIN --help\n");
      return 1;
    }
    try {
      return continueQueue(state, path);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "QZMAIN: %s\n", failure.what());
      return 1;
    }
  }

  CLI::App app{"Stand-in main module: writes, dumps and prints client files"};
  app.require_subcommand(1);

  std::string description, base, device = "SCRN:", output;
  int runMode = 0;
  std::vector<std::string> modules;

  CLI::App* write = app.add_subcommand("write", "write client files from a description");
  write->add_option("description", description, "the client's JSON description")->required();
  write->add_option("--base", base, "base name of the files (default: from the description)");

  CLI::App* dump = app.add_subcommand("dump", "describe existing client files");
  dump->add_option("--base", base, "base name of the files")->required();
  dump->add_option("--output", output, "write the description here instead of standard output");

  CLI::App* printCommand = app.add_subcommand("print", "print a client through the modules");
  printCommand->add_option("--client", description, "a client's JSON description");
  printCommand->add_option("--base", base, "existing client files, or where to write them");
  printCommand->add_option("--device", device, "output device (default SCRN:)");
  printCommand->add_option("--run-mode", runMode, "run mode (default 0)")->check(CLI::Range(-32768, 32767));
  printCommand->add_option("--modules", modules, "modules to run, in order (default: all)")->delimiter(',');

  CLI11_PARSE(app, argc, argv);
  try {
    if (*write) {
      Json text = readDescription(description);
      writeClientFiles(text, base.empty() ? baseNameOf(text, description) : base);
      return 0;
    }
    if (*dump) {
      std::string text = dumpClientFiles(base).dump(2) + "\n";
      if (output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
      } else {
        std::ofstream out(output, std::ios::binary);
        out << text;
        if (!out) throw DescriptionError("cannot write " + output);
      }
      return 0;
    }
    return print(description, base, device, runMode, modules);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZMAIN: %s\n", failure.what());
    return 1;
  }
}
