// QZMAIN: the stand-in for the package's main module (qzmain/command_line.h
// for its commands).
//
// Printing fills a fresh shared state, keeps the modules still to run in a
// queue of its own in the state file and starts the first one with
// returnModule "QZMAIN". Every module ends by starting QZMAIN again (with no
// arguments), which starts the next; when the queue is empty it writes a
// summary line per module on standard error and ends the run.

#include <cstdio>
#include <fstream>

#include "qzmain/client_description.h"
#include "qzmain/command_line.h"
#include "qzmain/restart.h"

namespace {

using namespace qz;

int writeFiles(const CommandLine& line) {
  nlohmann::json text = readDescriptionFile(line.description);
  writeClientFiles(text, line.base.empty() ? descriptionBaseName(text, line.description) : line.base);
  return kRunAllNormal;
}

int dumpFiles(const CommandLine& line) {
  const std::string text = dumpClientFiles(line.base).dump(2) + "\n";
  if (line.output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    std::ofstream out(line.output, std::ios::binary);
    out << text;
    if (!out) throw DescriptionError("cannot write " + line.output);
  }
  return kRunAllNormal;
}

int run(const CommandLine& line) {
  switch (line.command) {
    case Command::write: return writeFiles(line);
    case Command::dump: return dumpFiles(line);
    case Command::batch: return printBatch(line.batch);
    case Command::print: break;
  }
  return printClient(line.print);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 1) return continueRun();
  int status = 0;
  std::optional<CommandLine> line = parseCommandLine(argc, argv, status);
  if (!line) return status;
  // An unusable request is found before anything is written; anything that
  // goes wrong after is a failed run.
  try {
    return run(*line);
  } catch (const DescriptionError& problem) {
    std::fprintf(stderr, "QZMAIN: %s\n", problem.what());
    return kRunUnusable;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZMAIN: %s\n", failure.what());
    return kRunSomeFailed;
  }
}
