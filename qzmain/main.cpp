// QZMAIN: the stand-in for the package's main module (qzmain/command_line.h
// for its commands).
//
// Printing fills a fresh shared state in a state file of the run's own,
// starts each module of the run in turn and hands it the state the one
// before it left; at the end it writes a summary line per module on
// standard error. Started with no arguments, QZMAIN is the package's main
// module that a module starts again at its end (the chain, --chain).

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/message_text.h"
#include "frame/client_files.h"
#include "platform/replace_files.h"
#include "clientfiles/client_checks.h"
#include "description/client_description.h"
#include "qzmain/command_line.h"
#include "description/reference.h"
#include "qzmain/restart.h"
#include "clientfiles/client_lock.h"
#include "clientfiles/same_file.h"
#include "description/schema.h"

namespace {

using namespace qz;

int writeFiles(const CommandLine& line) {
  nlohmann::json text = readDescriptionFile(line.description);
  const std::string base = line.base.empty() ? descriptionBaseName(text, line.description) : line.base;
  const ClientFiles files = prepareClientFiles(text);
  const run::ClientLock lock(base, run::ClientAccess::writes);
  writeClientFiles(files, base);
  // What the description gives, then what the files written hold, that
  // the paper would show otherwise.
  for (const std::string& warning : files.warnings)
    std::fprintf(stderr, "QZMAIN: warning: %s\n", escapedControls(warning).c_str());
  for (const std::string& warning : clientWarnings(base))
    std::fprintf(stderr, "QZMAIN: warning: %s\n", warning.c_str());
  std::string written = directoryPath(base) + ", " + returnDataPath(base);
  if (files.notepad) written += ", " + notepadPath(base);
  if (files.state) written += ", " + savedStatePath(base);
  std::fprintf(stderr, "QZMAIN: wrote %s\n", escapedControls(written).c_str());
  return kRunAllNormal;
}

// A generated text on standard output, or whole into a file.
int writeOutput(const std::string& text, const std::string& output) {
  if (output.empty()) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else if (const Status written = replaceFiles({{output, text}}); !written.ok()) {
    throw Refusal(written.detail);
  }
  return kRunAllNormal;
}

int dumpFiles(const CommandLine& line) {
  if (!line.output.empty()) refuseOutputOnInput(line.output, "the dump's output", clientFilesOf(line.base));
  const run::ClientLock lock(line.base, run::ClientAccess::readOnly);
  const std::string text = dumpClientFiles(line.base).dump(2) + "\n";
  for (const std::string& warning : clientWarnings(line.base))
    std::fprintf(stderr, "QZMAIN: warning: %s\n", warning.c_str());
  return writeOutput(text, line.output);
}

// The server links a shared library and QZMAIN is a static program: serve
// becomes QZSERVE, the program beside it, with the same arguments.
int serveArchive(const CommandLine& line) {
  const std::string program = programFolder() + "/QZSERVE";
  std::vector<std::string> texts = {"QZSERVE"};
  texts.insert(texts.end(), line.serveArguments.begin(), line.serveArguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  ::execv(program.c_str(), argv.data());
  std::fprintf(stderr, "QZMAIN: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
  return kRunSomeFailed;
}

int dispatch(const CommandLine& line) {
  switch (line.command) {
    case Command::write: return writeFiles(line);
    case Command::dump: return dumpFiles(line);
    case Command::batch: return printBatch(line.batch);
    case Command::serve: return serveArchive(line);
    case Command::schema: return writeOutput(descriptionSchema().dump(2) + "\n", line.output);
    case Command::reference: return writeOutput(descriptionReference(), line.output);
    case Command::print: break;
  }
  return printClient(line.print);
}

}  // namespace

int main(int argc, char** argv) {
  // A closed pipe on standard error must not end QZMAIN before it has
  // removed its run's folder: a write into it just fails.
  ::signal(SIGPIPE, SIG_IGN);
  if (argc == 1) return continueRun();
  const std::variant<CommandLine, int> parsed = parseCommandLine(argc, argv);
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const CommandLine& line = std::get<CommandLine>(parsed);
  // An unusable request is found before anything is written; anything that
  // goes wrong after is a failed run.
  try {
    return dispatch(line);
  } catch (const Refusal& problem) {
    // A message may quote what others wrote: never raw to the terminal.
    std::fprintf(stderr, "QZMAIN: %s\n", escapedControls(problem.what()).c_str());
    return kRefusedStatus;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "QZMAIN: %s\n", escapedControls(failure.what()).c_str());
    return kRunSomeFailed;
  }
}
