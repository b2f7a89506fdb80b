/*
 * Turns a printer's name into its target, reading the JSON table anew for each lookup, so an edit
 * counts from the next one. Failures, the parser's exceptions included, come back as entries built
 * by unavailable(). The whole table is checked before the name is looked up, so one malformed
 * entry makes every printer in it unavailable.
 */
#include "platform/device_table.h"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "platform/error_numbers.h"
#include "platform/files.h"

namespace qz {
namespace {

PrinterEntry unavailable(const std::string& detail) {
  PrinterEntry entry;
  entry.errorNumber = err::kDeviceUnavailable;
  entry.detail = detail;
  return entry;
}

// {"pdf": TARGET}: rendered pages for TARGET (platform/pdf_printer.h).
bool isPdfEntry(const nlohmann::json& entry) {
  return entry.is_object() && entry.size() == 1 && entry.contains("pdf") && entry["pdf"].is_string() &&
         !entry["pdf"].get_ref<const std::string&>().empty();
}

}  // namespace

std::string deviceTablePath() {
  const char* path = std::getenv("QZDEVICES");
  return path ? path : "";
}

PrinterEntry lookUpPrinter(const std::string& name) {
  const std::string tablePath = deviceTablePath();
  if (tablePath.empty()) return unavailable("no device table for " + name);
  const WholeFile text = readDataFile(tablePath, kMaxDeviceTableBytes, /*insideFolder=*/false, /*anyCase=*/false);
  if (text.errorNumber != 0) return unavailable("cannot read device table " + tablePath);
  const std::string unusable = "device table " + tablePath + " is unusable: ";
  nlohmann::json table;
  try {
    table = nlohmann::json::parse(text.bytes);
  } catch (const nlohmann::json::exception& problem) {
    return unavailable(unusable + problem.what());
  }
  if (!table.is_object()) return unavailable(unusable + "not a JSON object");
  // An empty plain text passes here and fails only its own name below; {"pdf": ""} fails here, and
  // the whole table with it.
  for (const auto& [device, target] : table.items())
    if (!target.is_string() && !isPdfEntry(target))
      return unavailable(unusable + "the entry \"" + device + "\" is not a text (nor {\"pdf\": a text})");
  PrinterEntry entry;
  if (table.contains(name) && isPdfEntry(table[name])) {
    entry.target = table[name]["pdf"];
    entry.pdf = true;
    return entry;
  }
  // contains() goes first because [] on a non-const object would insert a null for a missing name;
  // what is left here is a string, so get_ref does not throw.
  if (!table.contains(name) || table[name].get_ref<const std::string&>().empty())
    return unavailable("device " + name + " is not in the device table");
  entry.target = table[name].get_ref<const std::string&>();
  return entry;
}

}  // namespace qz
