// The modules a print run knows, by program name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz::run {

// The module programs in the order a full run prints them.
const std::vector<std::string>& knownModules();

// The known module of that name in any letter case ("qzp2210" is QZP2210).
std::optional<std::string> knownModule(std::string_view name);

}  // namespace qz::run
