// The known name nearest a mistyped one, for the hint "did you mean ...".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qz {

// The number of one-character insertions, deletions and replacements that
// turn one text into the other, letter case aside.
std::size_t editDistance(std::string_view a, std::string_view b);

// The candidate nearest `given`, when it is near enough to be a slip of the
// keys (one edit in a short name, a third of the name in a longer one); the
// first of equally near ones.
std::optional<std::string> nearestName(std::string_view given,
                                       std::span<const std::string> candidates);

// "; did you mean NAME?" for the nearest candidate, or "".
std::string didYouMean(std::string_view given, std::span<const std::string> candidates);

}  // namespace qz
