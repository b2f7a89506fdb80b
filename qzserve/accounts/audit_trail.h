// The audit trail: one row for each thing done with the archive or its
// accounts, in the server's database. A row says when (UTC), which account,
// from which address, which client's base name, what was done and what came
// of it; never an identifying number, an amount or a password.
//
// The rows form a chain: each holds the SHA-256 of the row before it and
// the SHA-256 of its own fields and that one, so a row edited, inserted or
// removed breaks the chain at the first row after it that is checked. The
// last row's digest is kept apart as well (audit_head), so that the last
// rows cut off are found too. A row is on the disk before `record` returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qzserve/accounts/database.h"

namespace qz::serve {

struct AuditRow {
  std::int64_t id = 0;
  std::string at;       // "2026-12-31T04:05:06Z"
  std::string account;  // "-" when none is signed in
  std::string address;  // the request's source, "console" for a command
  std::string client;   // the base name, "" for none
  std::string action;   // "sign-in", "view", "print", ...
  std::string outcome;  // "done", "refused: ...", "printed to FILE:, 3 pages", ...
};

struct AuditFilter {
  std::string client, account, since;  // "" for any; since: a date or time as `at` writes it
};

class AuditTrail {
 public:
  explicit AuditTrail(Database& database);

  // Adds a row (its id, time and digests are made here).
  void record(const std::string& account, const std::string& address, const std::string& client,
              const std::string& action, const std::string& outcome);

  // The rows `filter` takes, oldest first; the newest `limit` of them when
  // limit > 0.
  std::vector<AuditRow> rows(const AuditFilter& filter, std::size_t limit = 0);

  // The id of the first row whose chain is broken (a row missing at the end:
  // one past the last); nullopt when the chain is whole.
  std::optional<std::int64_t> brokenAt();

 private:
  Database& db_;
};

}  // namespace qz::serve
