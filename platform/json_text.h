// Bounds on JSON text from others (descriptions, state files), checked on
// the text itself before a parser sees it: a parser and the values it
// builds recurse once per level of nesting, so unbounded depth is a crash,
// not an error.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

// Deeper than any file of the system needs (a description nests five
// levels), far below what the stack holds.
inline constexpr int kMaxJsonDepth = 64;

// What is wrong when the text nests arrays and objects more than
// `maxDepth` deep ("nests more than 64 levels deep, at byte 812"); none
// when it does not. Brackets inside strings do not count.
std::optional<std::string> jsonNestingProblem(std::string_view text, int maxDepth = kMaxJsonDepth);

}  // namespace qz
