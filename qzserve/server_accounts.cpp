#include "qzserve/server_accounts.h"

namespace qz::serve {

// No accounts can be made yet: sign-in comes with them, and until then a
// server reaches this machine's own loopback address alone.
bool hasAccounts(const std::string& /*home*/) { return false; }

}  // namespace qz::serve
