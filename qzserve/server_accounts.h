// Whether the server's home holds any account that may sign in. The
// accounts themselves (QZMAIN users) are kept in the home's database; a
// server off the loopback address will not start until one is there.
#pragma once

#include <string>

namespace qz::serve {

bool hasAccounts(const std::string& home);

}  // namespace qz::serve
