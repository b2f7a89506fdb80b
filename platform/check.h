// Programming errors: a condition that only a fault in the program itself
// can break (an index past a fixed table, a field used as another kind).
// Such a fault is not an error of the run to report: the program stops at
// once, saying what and where, so that a death test can name it.
#pragma once

#include <source_location>
#include <string_view>

namespace qz {

// Prints "programming error: MESSAGE (FILE:LINE)" on standard error and
// aborts. `where` defaults to the caller's position.
[[noreturn]] void programmingError(std::string_view message,
                                   std::source_location where = std::source_location::current());

}  // namespace qz
