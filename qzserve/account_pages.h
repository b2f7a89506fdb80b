// The pages of signing in and of the audit trail, as HTML. None holds
// anything of a client but, on the audit page, its base name.
#pragma once

#include <string>
#include <vector>

#include "qzserve/accounts/audit_trail.h"

namespace qz::serve {

// The sign-in form; `problem` is said above it ("" for none), `next` is
// where a right sign-in goes.
std::string signInPage(const std::string& problem, const std::string& next);

// The rows of the audit trail, newest last, and whether its chain is whole.
std::string auditPage(const std::vector<AuditRow>& rows, const AuditFilter& filter, bool whole, long long brokenAt);

// The bar a signed-in page shows: who is signed in, and Sign out.
std::string accountBar(const std::string& account, const std::string& role, bool admin);

}  // namespace qz::serve
