// The package's library routines. They take no arguments: each reads and
// writes fixed variables of the shared state.
#pragma once

#include "frame/shared_state.h"

namespace qz {

// libraryText -> libraryText: the number text in the library's normal form
// (no surrounding blanks, no leading "+", exponent letters in upper case). It
// never adds an exponent part the text does not have.
void normalizeNumberText(SharedState& state);

// fieldText -> fieldLength: the length of fieldText without trailing blanks.
void trimmedLength(SharedState& state);

// Holds the screen until the user has read it: "Press any key to continue" on
// row 25 of the process console, then one key. On a terminal that waits;
// without one (the stand-in console) the prompt is one line on standard
// error and it returns at once; a console set by setProcessConsole (tests)
// shows the prompt and gives up one of its keys.
void screenPause(SharedState& state);

}  // namespace qz
