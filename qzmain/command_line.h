// QZMAIN's command line:
//
//   QZMAIN write DESCRIPTION [--base NAME]    client files from a description
//   QZMAIN dump --base NAME [--output FILE]   the description of client files
//   QZMAIN print (--client DESCRIPTION | --base NAME) [--device D]
//                [--run-mode N] [--modules QZP2210,...] [--preview OUT.pdf]
//                [--chain]
//   QZMAIN batch CLIENTS... --out FOLDER [--jobs N] [--preview]
//                CLIENTS: descriptions, base names, folders of client files
//   QZMAIN serve FOLDER [--listen ADDR:PORT] [--devices TABLE]
//                                             the archive in a browser (QZSERVE)
//   QZMAIN schema [--output FILE]             the JSON Schema of descriptions
//   QZMAIN reference [--output FILE]          the reference page, Markdown
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qzmain/batch/batch.h"
#include "qzmain/run/print_run.h"

namespace qz {

enum class Command { write, dump, print, batch, serve, schema, reference };

struct CommandLine {
  Command command = Command::print;
  std::string description;  // write: the description
  std::string base;         // write, dump: the client's base name
  std::string output;       // dump, schema, reference: "" for standard output
  PrintRequest print;
  BatchRequest batch;
  std::vector<std::string> serveArguments;  // serve: handed to QZSERVE as they are
};

// The command asked for; when there is none to run (help asked for, or
// arguments that are wrong), what was said is written already and the
// program's exit status is returned: 0 for help, kUsageStatus (64) for
// wrong arguments.
std::variant<CommandLine, int> parseCommandLine(int argc, char** argv);

}  // namespace qz
