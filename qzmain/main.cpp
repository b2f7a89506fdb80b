// QZMAIN: the stand-in for the package's main module.
//
//   QZMAIN write DESCRIPTION [--base NAME]    client files from a description
//   QZMAIN dump --base NAME                   the description of client files
//   QZMAIN print (--client DESCRIPTION | --base NAME) [--device D]
//                [--run-mode N] [--modules QZP2210,...] [--preview OUT.pdf]
//   QZMAIN batch DESCRIPTIONS... --out FOLDER [--jobs N] [--preview]
//
// Printing fills a fresh shared state, keeps the modules still to run in a
// queue of its own in the state file and starts the first one with
// returnModule "QZMAIN". Every module ends by starting QZMAIN again (with no
// arguments), which starts the next; when the queue is empty it writes a
// summary line per module on standard error and ends the run.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "state/shared_state.h"
#include "qzmain/batch.h"
#include "qzmain/client_description.h"
#include "qzmain/print_run.h"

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
      return kRunUnusable;
    }
    if (state.otherKeys.count("qzmainQueue") == 0) {
      std::fprintf(stderr, "QZMAIN: no print run to go on with; see QZMAIN --help\n");
      return kRunUnusable;
    }
    try {
      return continueQueue(state, path);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "QZMAIN: %s\n", failure.what());
      return kRunSomeFailed;
    }
  }

  std::string moduleList;
  for (const std::string& name : knownModules()) moduleList += (moduleList.empty() ? "" : ", ") + name;
  CLI::App app{"Stand-in main module: writes, dumps and prints client files"};
  app.footer(
      "Modules (any letter case): " + moduleList +
      ".\nRun modes: 0 prints every form as usual; 1 prints the forms with plain characters "
      "in place of the box-drawing ones (for printers without them); 3 is silent: the modules "
      "read the client's files but print nothing (except those that print in every run "
      "mode); any other number prints as usual.\n"
      "Exit statuses: 0 every module ended normally; 1 a module did not end normally (a "
      "report, not started, died); 2 the arguments, the description or the client files "
      "are unusable (nothing was written or printed); 141 the screen's reader went away.\n");
  app.require_subcommand(1);

  PrintRequest request;
  std::string description, base, output;

  CLI::App* write = app.add_subcommand("write", "write client files from a description");
  write->add_option("description", description, "the client's JSON description")->required();
  write->add_option("--base", base, "base name of the files (default: from the description)");

  CLI::App* dump = app.add_subcommand("dump", "describe existing client files");
  dump->add_option("--base", base, "base name of the files")->required();
  dump->add_option("--output", output, "write the description here instead of standard output");

  CLI::App* printCommand = app.add_subcommand("print", "print a client through the modules");
  printCommand->add_option("--client", request.descriptionPath, "a client's JSON description");
  printCommand->add_option("--base", request.baseName, "existing client files, or where to write them");
  printCommand->add_option("--device", request.device, "output device (default SCRN:)");
  printCommand->add_option("--run-mode", request.runMode, "run mode (default 0)")
      ->check(CLI::Range(-32768, 32767));
  printCommand->add_option("--modules", request.modules, "modules to run, in order (default: all)")
      ->delimiter(',');
  printCommand->add_option("--preview", request.previewPath,
                           "also render what was printed: OUT.pdf or OUT.png (the run prints "
                           "into --device when it is a file, else into a temporary file)");

  BatchRequest batchRequest;
  CLI::App* batch = app.add_subcommand("batch", "print many clients, each with every module");
  batch->add_option("descriptions", batchRequest.descriptionPaths, "the clients' JSON descriptions")
      ->required();
  batch->add_option("--out", batchRequest.outFolder,
                    "the folder to print into: NAME.prn (and NAME.pdf) per description NAME.json")
      ->required();
  batch->add_option("--jobs", batchRequest.jobs, "clients printed at once (default: one per core)")
      ->check(CLI::Range(1, 1024));
  batch->add_flag("--preview", batchRequest.preview, "a PDF preview beside each printed file");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& problem) {
    int status = app.exit(problem);
    return status == 0 ? 0 : kRunUnusable;
  }
  try {
    if (*write) {
      nlohmann::json text = readDescriptionFile(description);
      writeClientFiles(text, base.empty() ? descriptionBaseName(text, description) : base);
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
    if (*batch) return printBatch(batchRequest);
    return printClient(request);
  } catch (const DescriptionError& problem) {
    std::fprintf(stderr, "QZMAIN: %s\n", problem.what());
    return kRunUnusable;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZMAIN: %s\n", failure.what());
    return kRunSomeFailed;
  }
}
