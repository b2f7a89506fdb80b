// Whether a printer of the device table can be reached now, so that the
// client's page says so before anything is printed: a file or device must
// be there to write to (or a file made in a folder that is), a command's
// program must be found. Only looks: opens nothing for writing that is not
// a device, and starts nothing.
#pragma once

#include <string>
#include <vector>

namespace qz::serve {

struct PrinterChoice {
  std::string name;     // "OFFICE:"
  std::string problem;  // why it cannot be reached now; "" when it can
};

// The table's printers in the table's order, each checked, the one named
// `preferred` first (when the table has it), else the table's first.
std::vector<PrinterChoice> printerChoices(const std::string& preferred);

// Why the printer's target cannot be reached; "" when it can.
std::string unreachable(const std::string& name);

}  // namespace qz::serve
