// Starting another module by name in place of the running program.
#pragma once

#include <string>

#include "platform/result.h"

namespace qz {

// True when `name` is a bare program name: letters and digits only.
bool isBareProgramName(const std::string& name);

// Replaces the running program by the program `name` from the folder of the
// running one, with the same environment and current directory; no shell is
// involved. Returns only on failure (platform/result.h): 52 when the name is
// not bare, 53 when no such program is there, otherwise the number for the
// failed start; detail names the program.
Status startProgram(const std::string& name);

}  // namespace qz
