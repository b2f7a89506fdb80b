// The bounds a print run meets, checked on a client before anything is
// written: what a module would refuse half-way through a run (a client file
// larger than its format holds, a state file larger than a module reads) is
// refused when the client is written or the run checked, with what to
// shorten.
#pragma once

#include <string>

#include "state/shared_state.h"

namespace qz {

struct ClientFiles;

// Room kept in the state file for what the run adds to the client's values:
// the device and base names (each a path), the queue and the summary.
inline constexpr long long kRunStateRoom = 256LL << 10;

// Throws Refusal when the files exceed what the modules read.
void checkClientFileBounds(const ClientFiles& files);

// Throws Refusal when a run's state file with these values would
// be larger than a module reads (kMaxStateFileBytes, less kRunStateRoom);
// `from` names where the values came from.
void checkStateBounds(const SharedState& values, const std::string& from);

}  // namespace qz
