#include "frame/module.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "frame/amount_format.h"
#include "platform/cp437.h"
#include "platform/module_start.h"

namespace qz {

Module::Module(const ModuleInfo& info, SharedState& state, Console& console)
    : info_(info), state_(state), handler_(state, console) {
  handler_.setPrinterPrompt(info.printerPrompt);
}

void Module::setAmountPatterns() {
  standardPattern_ = std::string(kStandardPattern);
  state_.amountPattern = standardPattern_;
  negativePattern_ = std::string(kNegativePattern);
}

void Module::copyPrinterTexts() {
  for (int code = emphasisOn; code <= wideLineOff; ++code)
    printerTexts_[static_cast<std::size_t>(code)] = state_.printerCodes[static_cast<std::size_t>(code)];
}

const std::string& Module::printerText(PrinterCode code) const {
  return printerTexts_[static_cast<std::size_t>(code)];
}

void Module::openOutput(int lineWidth) {
  closeOutput();
  output_ = OutputChannel::open(
      state_.outputDevice, lineWidth, &handler_,
      state_.appendsToOutputFile() ? FileOpening::append : FileOpening::truncate);
}

void Module::closeOutput() {
  if (!output_) return;
  std::unique_ptr<OutputChannel> closing = std::move(output_);
  // Counted once the last bytes went out, whether the close succeeds or not.
  auto count = [&] {
    pagesOfClosedChannels_ += closing->formFeeds();
    bytesOfClosedChannels_ += closing->bytesSent();
  };
  try {
    closing->close();
  } catch (const RunTimeError&) {
    count();
    throw;
  }
  count();
}

void Module::flushOutput() {
  if (!output_) return;
  try {
    output_->flush();
  } catch (const RunTimeError&) {
    // The device failed again: the report that follows says why it stopped.
  }
}

int Module::pagesPrinted() const {
  return pagesOfClosedChannels_ + (output_ ? output_->formFeeds() : 0);
}

long long Module::bytesPrinted() const {
  return bytesOfClosedChannels_ + (output_ ? output_->bytesSent() : 0);
}

OutputChannel& Module::output() {
  if (!output_) throw RunTimeError(err::kBadFileName, "output channel is not open");
  return *output_;
}

FormEntries Module::findFormEntries(std::string_view code) const {
  return qz::findFormEntries(state_.clientBaseName, code);
}

FormEntries Module::scanFormEntries(std::string_view code) const {
  return qz::scanFormEntries(state_.clientBaseName, code);
}

RecordBytes Module::readReturnRecord(int recordNumber) {
  if (!returnData_) returnData_.emplace(state_.clientBaseName);
  return returnData_->read(recordNumber);
}

void Module::print(std::string_view text) { output().print(text); }

void Module::printLine(std::string_view text) {
  output().print(text);
  output().endLine();
}

void Module::endLine() { output().endLine(); }

void Module::emptyLines(int count) {
  for (int i = 0; i < count; ++i) output().endLine();
}

void Module::moveToColumn(int column) { output().moveToColumn(column); }

void Module::formFeed() { output().formFeed(); }

void Module::printAmount(double value, bool endLine) {
  output().print(formatAmount(value, state_.amountPattern, negativePattern_, narrowAmounts_));
  if (endLine) output().endLine();
}

void Module::printWideLine(std::string_view text, bool lineEnd) {
  output().print(printerText(wideLineOn));
  output().print(text);
  output().print(printerText(wideLineOff));
  if (lineEnd) output().endLine();
}

void Module::setAmountPattern(std::string_view pattern) { state_.amountPattern = pattern; }

void Module::restoreStandardPattern() { state_.amountPattern = standardPattern_; }

void Module::closeAllFiles() {
  try {
    closeOutput();
  } catch (const RunTimeError&) {
    // Closed all the same. Only a close after the work has ended comes
    // here (after a report, or the screen's reader gone): one report is
    // enough.
  }
  returnData_.reset();
}

namespace {

void printHelp(const ModuleInfo& info) {
  const std::string name(info.identity.name);
  std::printf(
      "%s - %.*s\n"
      "\n"
      "Usage: %s [--help]\n"
      "\n"
      "Prints its form for the client the shared state names, to the device it\n"
      "names (outputDevice), writes the state back and starts the module named in\n"
      "returnModule. QZMAIN print starts it; by hand, run it in a folder that holds\n"
      "a state file, with an empty returnModule.\n"
      "\n"
      "Reads:\n"
      "  QZSTATE      names the shared state file (default: qzstate.json in the\n"
      "               current folder); it is read first and written back at the end\n"
      "  QZDEVICES    names the device table, for printer names ending in \":\"\n"
      "  the client's files <base>.FOR, <base>.CLI and <base>.Not (clientBaseName),\n"
      "               those the form needs, read only, in any letter case\n"
      "  error.msg    the messages of the error report: the current folder, then\n"
      "               the program's folder\n"
      "\n"
      "Exit statuses:\n"
      "  0    the run ended with no module to start (returnModule empty)\n"
      "  2    no state file, or one that cannot be read or holds a bad value\n"
      "  3    returnModule could not be started in three attempts\n"
      "  64   a wrong argument\n"
      "  141  the screen's output went into a pipe whose reader has gone\n"
      "Errors met while printing are reported (and left in the state's\n"
      "moduleOutcome); the module then ends the normal way.\n",
      name.c_str(), static_cast<int>(info.identity.title.size()), info.identity.title.data(), name.c_str());
}

}  // namespace

int runModule(const ModuleInfo& info, int argc, char** argv, ModuleFlow flow) {
  const std::string name(info.identity.name);
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    printHelp(info);
    return 0;
  }
  if (argc > 1) {
    const char* wrong = std::string_view(argv[1]) == "--help" ? argv[2] : argv[1];
    std::fprintf(stderr, "%s: unknown argument \"%s\"; %s takes no arguments but a lone --help\n",
                 name.c_str(), wrong, name.c_str());
    return kUsageStatus;
  }
  return runModule(info, flow, stateFilePath(), processConsole());
}

int runModule(const ModuleInfo& info, ModuleFlow flow, const std::string& statePath,
              Console& console, bool startNext) {
  SharedState state;
  try {
    state = loadSharedState(statePath);
  } catch (const StateFileError& problem) {
    const std::string name(info.identity.name);
    struct stat found;
    if (::stat(statePath.c_str(), &found) != 0 && errno == ENOENT) {
      // Run by hand in the wrong folder, most likely: say how to get one.
      const char* named = std::getenv("QZSTATE");
      const char* where = named && *named ? " (named by QZSTATE)" : " here (or set QZSTATE)";
      std::fprintf(stderr, "%s: no state file %s%s; QZMAIN print writes one\n", name.c_str(),
                   statePath.c_str(), where);
      return 2;
    }
    std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.what());
    return 2;
  }

  Module module(info, state, console);
  state.moduleName = std::string(info.identity.name);
  nlohmann::json report;  // null unless the module ends with a report
  bool readerGone = false;
  try {
    try {
      flow(module);
      // Part of the work: a print command that failed, or a device that
      // lost the last bytes, is reported like any fault (no prompt: the
      // bytes are gone).
      module.closeOutput();
    } catch (const RunTimeError&) {
      throw;
    } catch (const std::exception& failure) {
      // Anything else that fails (memory, a library) is an illegal function
      // call to the handler, never a crash.
      throw RunTimeError(err::kIllegalFunctionCall, failure.what());
    }
  } catch (const RunTimeError& error) {
    ErrorHandler& handler = module.handler();
    if (error.number() == err::kReaderGone) {
      // Ended quietly, as a program writing into a closed pipe is.
      readerGone = true;
    } else if (!handler.takenByModuleCase(error)) {
      module.flushOutput();  // what was printed is out before the report
      handler.reportRunTimeError(error);
      report = nlohmann::json{{"error", error.number()},
                              {"lineLabel", error.lineLabel()},
                              {"message", cp437ToUtf8(handler.messageText(error.number()))},
                              {"detail", error.what()}};
    }
  }

  // The exit: files closed before the state is written and the next module
  // started, so that it may open them again. A start that fails is
  // reported and tried again, three attempts in all.
  ErrorHandler reporter(state, console);
  for (int attempt = 1;; ++attempt) {
    module.closeAllFiles();
    nlohmann::json outcome{{"module", std::string(info.identity.name)},
                           {"pages", module.pagesPrinted()},
                           {"bytes", module.bytesPrinted()}};
    if (!report.is_null()) outcome["report"] = report;
    if (readerGone) outcome["readerGone"] = true;
    state.otherKeys[kModuleOutcomeKey] = outcome.dump();
    try {
      saveSharedState(statePath, state);
      // No one reads the run's screen any more: nothing further is started.
      if (readerGone) return kReaderGoneStatus;
      if (state.returnModule.empty() || !startNext) return 0;
      const int number = startProgram(state.returnModule).errorNumber;
      throw RunTimeError(number, "cannot start module \"" + cp437ToUtf8(state.returnModule) + "\"");
    } catch (const RunTimeError& error) {
      if (attempt >= 3) {
        std::fprintf(stderr, "%s\n", cp437ToUtf8(reporter.reportText(error)).c_str());
        return 3;
      }
      reporter.reportRunTimeError(error);
    }
  }
}

}  // namespace qz
