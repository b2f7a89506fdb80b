// The package's library routines. They take no arguments: each reads and
// writes fixed variables of the shared state.
#pragma once

#include "state/shared_state.h"

namespace qz {

// fieldText -> fieldLength: the length of fieldText without trailing blanks.
void trimmedLength(SharedState& state);

// Holds the screen until the user has read it: "Press any key to continue"
// on row 25 of the process console, then one key. The terminal waits for
// it; without a terminal nothing is shown and nothing waits. A virtual
// console set for a test takes one fed key. The prompt is drawn on the
// user's screen, among the form's lines, not as a box.
void screenPause(SharedState& state);

}  // namespace qz
