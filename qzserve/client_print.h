// Printing a client of the archive to a printer of the device table: a
// print run of QZMAIN on a private copy of its files, with every module,
// to the device given by its name. The name is looked up in the table (it
// must end in ':' and be there): never a command or a path from a request.
//
// Prints of one client, and prints to one device, wait for each other, so
// their pages never interleave; other prints go at the same time. The run
// works in the server's own folder (a table's relative path is taken from
// there, as a print run started there would).
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qzserve/archive_listing.h"
#include "qzserve/work_folder.h"

namespace qz::serve {

// The printers of the device table ($QZDEVICES), in its order; empty when
// there is no usable table.
std::vector<std::string> tablePrinters();

// Whether `name` is a printer of the table.
bool isTablePrinter(const std::string& name);

struct PrintResult {
  bool normal = false;  // every module ended normally
  std::string summary;  // what the run said, its summary at the end
};

class Printing {
 public:
  Printing(const ServerFolder& work, std::string archiveFolder) : work_(work), archiveFolder_(std::move(archiveFolder)) {}

  // Prints the client to `device`, a printer of the table (checked again):
  // every form, or only the module named `module` (one of the registry's).
  PrintResult print(const ArchiveClient& client, const std::string& device, const std::string& module = "");

  // The printer the menu starts at (--default-printer); "" for the table's first.
  void preferPrinter(std::string name) { preferred_ = std::move(name); }
  const std::string& preferredPrinter() const { return preferred_; }

 private:
  std::mutex& lockOf(std::map<std::string, std::unique_ptr<std::mutex>>& locks, const std::string& name);
  const ServerFolder& work_;
  std::string archiveFolder_;
  std::string preferred_;
  std::mutex mutex_;
  std::map<std::string, std::unique_ptr<std::mutex>> clients_, devices_;
};

}  // namespace qz::serve
