// Starting another module by name in place of the running program.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace qz {

// The main module, started again by each module of a print run: the hub of
// the chain.
inline constexpr std::string_view kMainModuleName = "QZMAIN";

// The module programs the build makes, one per module folder (the build
// writes this list into the platform from the folders it builds; a test
// holds it to the registry of modules). A chain may start these and the
// main module; any other program beside them, QZVIEW included, never.
std::span<const std::string_view> moduleProgramNames();

// True when a chain may start the program `name`: a module program or the
// main module, named exactly.
bool isStartableProgram(std::string_view name);

// True when `name` is a bare program name: letters and digits only.
bool isBareProgramName(const std::string& name);

// Replaces the running program by the program `name` from the folder of the
// running one, with the same environment and current directory; no shell is
// involved. Returns only on failure (platform/result.h): 52 when the name is
// not bare or names no program a chain may start (isStartableProgram), 53
// when that program is not there, otherwise the number for the failed
// start; detail names the program and says which it was.
Status startProgram(const std::string& name);

}  // namespace qz
