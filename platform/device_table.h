// The device table: the JSON file named by $QZDEVICES that maps a printer's
// name ("LPT1:") to where its bytes go, a path or "|command", or to
// {"pdf": PATH or "|command"} for rendered pages. The table is the user's
// own configuration: it alone may name a command.
#pragma once

#include <string>

namespace qz {

// A printer's entry (platform/result.h): when errorNumber is 0, its target
// and whether it takes rendered pages. A missing table, one that cannot be
// read or is not a JSON object of texts and {"pdf": text} entries, and a
// name it lacks are error 68, device unavailable, with a detail that says
// which.
struct PrinterEntry {
  std::string target;  // a path, or "|command"
  bool pdf = false;
  int errorNumber = 0;
  std::string detail;
};

PrinterEntry lookUpPrinter(const std::string& name);

// Far more than any office's printers take; a larger table is unusable.
inline constexpr long long kMaxDeviceTableBytes = 1LL << 20;

// The table's path as $QZDEVICES gives it; "" when unset.
std::string deviceTablePath();

}  // namespace qz
