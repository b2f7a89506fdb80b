#include "qzserve/client_print.h"


#include <nlohmann/json.hpp>

#include "platform/device_table.h"
#include "platform/json_text.h"
#include "platform/output_device.h"
#include "clientfiles/exit_status.h"
#include "qzserve/program_run.h"
#include "platform/files.h"
#include "platform/text_case.h"

namespace qz::serve {
namespace {

// A print to a printer waits on it (its timeout is seconds per write), so
// the bound is long.
constexpr int kPrintTimeoutMs = 30 * 60'000;

}  // namespace

std::vector<std::string> tablePrinters() {
  std::vector<std::string> names;
  const std::string path = deviceTablePath();
  if (path.empty()) return names;
  const WholeFile text = readDataFile(path, kMaxDeviceTableBytes, /*insideFolder=*/false, /*anyCase=*/false);
  if (text.errorNumber != 0 || jsonNestingProblem(text.bytes)) return names;
  // In the table's own order: its first printer is the office's usual one.
  const nlohmann::ordered_json table = nlohmann::ordered_json::parse(text.bytes, nullptr, false);
  if (!table.is_object()) return names;
  for (const auto& [name, target] : table.items())
    if (isTablePrinter(name)) names.push_back(name);
  return names;
}

bool isTablePrinter(const std::string& name) {
  return name.size() > 1 && name.back() == ':' && name != kScreenDevice && lookUpPrinter(name).errorNumber == 0;
}

std::mutex& Printing::lockOf(std::map<std::string, std::unique_ptr<std::mutex>>& locks, const std::string& name) {
  std::lock_guard lock(mutex_);
  auto& slot = locks[name];
  if (!slot) slot = std::make_unique<std::mutex>();
  return *slot;
}

PrintResult Printing::print(const ArchiveClient& client, const std::string& device, const std::string& module) {
  if (!isTablePrinter(device)) return {false, device + " is not a printer of the device table"};
  // Always the client first, then the device: two prints never wait on
  // each other in a circle.
  std::lock_guard clientLock(lockOf(clients_, client.base));
  std::lock_guard deviceLock(lockOf(devices_, device));
  ClientCopy copy = copyClient(work_, archiveFolder_, client);
  if (copy.folder.empty()) return {false, "the client's files could not be read: " + copy.problem};
  const std::vector<std::pair<std::string, std::string>> environment = {{"QZSTATE", copy.folder + "/qzstate.json"}};
  std::vector<std::string> arguments = {"print", "--base", copy.base, "--device", device};
  // A description's files are working copies in the copy's own folder, as
  // the batch writes them: under the copy's name, not the client's.
  if (copy.description)
    arguments = {"print", "--client", copy.base + ".json", "--base", copy.base, "--working-copies", "--device", device};
  if (!module.empty()) {
    arguments.push_back("--modules");
    arguments.push_back(module);
  }
  const ProgramRun run = runProgram("QZMAIN", arguments, "", environment, copy.folder + "/print.log", kPrintTimeoutMs);
  removeFolderTree(copy.folder);
  PrintResult result{run.normal(), run.log};
  if (!run.normal()) appendListed(result.summary, run.problem, "\n");
  // The copy's folder is the server's business: "CLIENT.CLI record 27".
  const std::string lead = copy.folder + "/";
  for (std::size_t at; (at = result.summary.find(lead)) != std::string::npos;) result.summary.erase(at, lead.size());
  return result;
}

}  // namespace qz::serve
