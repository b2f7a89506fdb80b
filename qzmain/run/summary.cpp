/*
 * Turns what each module left into one summary line and, at the end, prints the lines with their
 * counts and picks the exit status. Entries are made by summaryEntry, directly for a module that
 * could not start or through entryFromOutcome for one that left an outcome. summaryOf and
 * saveSummary carry the array through the state as JSON text until finishRun says it and ends the
 * run.
 */
#include "qzmain/run/summary.h"

#include <cstdio>

#include "frame/error_box.h"
#include "modules/statements/form_info.h"
#include "platform/cp437.h"
#include "platform/message_text.h"
#include "clientfiles/exit_status.h"

namespace qz::run {

Json summaryEntry(const std::string& module, Outcome outcome, const std::string& line) {
  // In the order of Outcome, whose value is the index; sayRun compares with these same words.
  static const char* const names[] = {"printed", "nothing", "failed"};
  return Json{{"module", module}, {"outcome", names[static_cast<int>(outcome)]}, {"line", line}};
}

Json entryFromOutcome(const std::string& module, const Json& outcome) {
  if (outcome.contains("report")) {
    const Json& report = outcome["report"];
    std::string line = module + ": error " + std::to_string(report.value("error", 0));
    if (const int label = report.value("lineLabel", 0); label != 0) line += " at line " + std::to_string(label);
    std::string message = report.value("message", std::string());
    std::string detail = report.value("detail", std::string());
    if (!message.empty()) line += ": " + message;
    if (!detail.empty()) line += " (" + detail + ")";
    return summaryEntry(module, Outcome::failed, line);
  }
  const int pages = outcome.value("pages", 0);
  const long long bytes = outcome.value("bytes", 0LL);
  if (bytes == 0)
    return summaryEntry(module, Outcome::nothing, module + ": nothing to print for this client");
  // Every page a form feed alone: the statement listing of a client without
  // statements ends its page all the same, and no form was printed.
  if (bytes == pages) {
    // Two pages and 2 bytes end here with "(form feeds only)"; 2 pages and 900 bytes count as
    // printed.
    const bool listing = module == kStatementListing.module.identity.name;
    return summaryEntry(module, Outcome::nothing,
                        module + (listing ? ": no statements" : ": nothing to print for this client") +
                            (pages == 1 ? " (a form feed only)" : " (form feeds only)"));
  }
  return summaryEntry(module, Outcome::printed,
                      module + ": printed, " + std::to_string(pages) + (pages == 1 ? " page" : " pages"));
}

std::string errorText(int number) {
  // The message text of the number, as the modules find it.
  const std::string message = cp437ToUtf8(findShippedErrorMessage(number).value_or(std::string()));
  return "error " + std::to_string(number) + (message.empty() ? "" : ": " + message);
}

Json summaryOf(const SharedState& state) { return jsonKey(state, kSummaryKey, Json::array()); }

void saveSummary(SharedState& state, const Json& summary) { state.otherKeys[kSummaryKey] = summary.dump(); }

int sayRun(const Json& summary) {
  int printed = 0, nothing = 0, failed = 0;
  for (const Json& line : summary) {
    // What a module reported may quote the client's data.
    std::fprintf(stderr, "%s\n", escapedControls(line.value("line", std::string())).c_str());
    const std::string outcome = line.value("outcome", std::string());
    // An entry with no outcome, or an unknown one, counts as failed and so makes the status
    // kRunSomeFailed.
    if (outcome == "printed") ++printed;
    else if (outcome == "nothing") ++nothing;
    else ++failed;
  }
  std::fprintf(stderr,
               "QZMAIN: %zu module%s: %d printed, %d with nothing to print, %d did not end "
               "normally\n",
               summary.size(), summary.size() == 1 ? "" : "s", printed, nothing, failed);
  return failed > 0 ? kRunSomeFailed : kRunAllNormal;
}

int finishRun(SharedState& state, const std::string& statePath) {
  // Said first, since endRun takes the summary out of the state.
  const int status = sayRun(summaryOf(state));
  endRun(state, statePath);
  return status;
}

}  // namespace qz::run
