// Which modules a print run starts for a client when none are asked for.
#pragma once

#include <string>
#include <vector>

#include "state/shared_state.h"

namespace qz::run {

// The modules, in print order, that have something of this client to print,
// as the package's main module starts only the forms a return uses: every
// module that reads the client's files (each says for itself when it has
// nothing to print), and a form printed from the shared line values alone
// (Form 1040EZ, Form 6251) only when the state holds a value for one of its
// lines. Any module can still be asked for by name (--modules).
std::vector<std::string> modulesForClient(const SharedState& state);

}  // namespace qz::run
