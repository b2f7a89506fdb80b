// Bounds on JSON text from others (descriptions, state files), checked on
// the text itself before a parser sees it: a parser and the values it
// builds recurse once per level of nesting, so unbounded depth is a crash,
// not an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qz {

// Deeper than any file of the system needs (a description nests five
// levels), far below what the stack holds.
inline constexpr int kMaxJsonDepth = 64;

// "" when the text nests at most `maxDepth` arrays and objects deep;
// otherwise what is wrong ("nests more than 64 levels deep, at byte 812").
// Brackets inside strings do not count.
std::string jsonNestingProblem(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace qz
