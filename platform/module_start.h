// Starting another module by name in place of the running program.
#pragma once

#include <string>
#include <string_view>

#include "platform/result.h"

namespace qz {

// The main module, started again by each module of a print run: the hub of
// the chain.
inline constexpr std::string_view kMainModuleName = "QZMAIN";

// The programs that returnModule may start: the twelve modules and the main
// module (a test holds the list to the registry of modules). Any other
// program beside them, QZVIEW included, is never started by a chain.
inline constexpr std::string_view kStartablePrograms[] = {
    "QZPW2", "QZP2210", "QZP4255",  "QZP4137", "QZP3903", "QZP8814", "QZP8615",
    "QZPEST", "QZP1040Z", "QZP6251", "QZP3800", "QZPNOTE", kMainModuleName};

// True when `name` is a bare program name: letters and digits only.
bool isBareProgramName(const std::string& name);

// Replaces the running program by the program `name` from the folder of the
// running one, with the same environment and current directory; no shell is
// involved. Returns only on failure (platform/result.h): 52 when the name is
// not bare, 53 when it is none of kStartablePrograms or no such program is
// there, otherwise the number for the failed start; detail names the
// program.
Status startProgram(const std::string& name);

}  // namespace qz
