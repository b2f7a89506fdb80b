/*
 * Writes the audit rows as a chain of digests and checks that chain. `record` reads the last id
 * and digest from audit_head, adds the row that follows and moves the head, all in one
 * transaction. `brokenAt` walks the rows from the first and works every digest out again with the
 * same `rowHash`, then compares the end with the head. `rows` only reads and filters, and checks
 * nothing.
 */
#include "qzserve/accounts/audit_trail.h"

#include <ctime>

#include "qzserve/content_hash.h"

namespace qz::serve {
namespace {

// Takes the place of the previous digest for row 1. `record` and `brokenAt` must use the same
// text, or every trail would be broken at row 1.
constexpr const char* kFirst = "0000000000000000000000000000000000000000000000000000000000000000";

// The fixed width and the order from year to second make comparing texts the same as comparing
// times, which the `since` filter relies on.
std::string utcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// The digest of a row: its fields, each with its length so that no two
// rows' fields run together the same way, then the digest before it.
std::string rowHash(const AuditRow& row, const std::string& previous) {
  // "ab" and "c" give "2:ab;1:c;", while "a" and "bc" give "1:a;2:bc;". The order and form of the
  // fields are part of every stored digest: changing them breaks the trails already written.
  std::string bytes;
  for (const std::string& field : {std::to_string(row.id), row.at, row.account, row.address, row.client, row.action,
                                   row.outcome, previous})
    bytes += std::to_string(field.size()) + ":" + field + ";";
  return hashOf(bytes);
}

// Both SELECTs that feed this must name these seven columns first, in this order.
AuditRow rowOf(const Database::Row& values) {
  return {integer(values[0]), text(values[1]), text(values[2]), text(values[3]),
          text(values[4]),    text(values[5]), text(values[6])};
}

}  // namespace

AuditTrail::AuditTrail(Database& database) : db_(database) {
  // The CHECK on the primary key allows a single row, which `record` replaces each time.
  db_.run("CREATE TABLE IF NOT EXISTS audit_head (one INTEGER PRIMARY KEY CHECK (one = 1), id INTEGER NOT NULL, "
          "hash TEXT NOT NULL)");
}

void AuditTrail::record(const std::string& account, const std::string& address, const std::string& client,
                        const std::string& action, const std::string& outcome) {
  db_.transaction([&] {
    const auto head = db_.run("SELECT id, hash FROM audit_head WHERE one = 1");
    // The "-" is put in before hashing, since the digest must cover the values as they are stored.
    // A head at 41 gives row 42.
    AuditRow row{head.empty() ? 1 : integer(head[0][0]) + 1, utcNow(), account.empty() ? "-" : account, address,
                 client, action, outcome};
    const std::string previous = head.empty() ? kFirst : text(head[0][1]);
    const std::string hash = rowHash(row, previous);
    db_.run("INSERT INTO audit (id, at, account, address, client, action, outcome, previous, hash) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {row.id, row.at, row.account, row.address, row.client, row.action, row.outcome, previous, hash});
    db_.run("INSERT OR REPLACE INTO audit_head (one, id, hash) VALUES (1, ?, ?)", {row.id, hash});
  });
}

std::vector<AuditRow> AuditTrail::rows(const AuditFilter& filter, std::size_t limit) {
  std::string sql = "SELECT id, at, account, address, client, action, outcome FROM audit WHERE 1";
  std::vector<Value> values;
  if (!filter.client.empty()) sql += " AND lower(client) = lower(?)", values.emplace_back(filter.client);
  if (!filter.account.empty()) sql += " AND account = ?", values.emplace_back(filter.account);
  // A bare date works too: "2026-12-31" sorts before "2026-12-31T04:05:06Z", so that whole day is
  // included.
  if (!filter.since.empty()) sql += " AND at >= ?", values.emplace_back(filter.since);
  // Newest first, so that LIMIT keeps the latest rows; the return turns them round. Of 10 rows
  // with limit 3, the query gives 10, 9, 8 and the caller gets 8, 9, 10.
  sql += " ORDER BY id DESC";
  if (limit > 0) sql += " LIMIT " + std::to_string(limit);
  std::vector<AuditRow> rows;
  for (const Database::Row& values_ : db_.run(sql, values)) rows.push_back(rowOf(values_));
  return {rows.rbegin(), rows.rend()};
}

std::optional<std::int64_t> AuditTrail::brokenAt() {
  std::string previous = kFirst;
  std::int64_t expected = 1;
  for (const Database::Row& values :
       db_.run("SELECT id, at, account, address, client, action, outcome, previous, hash FROM audit ORDER BY id")) {
    const AuditRow row = rowOf(values);
    // A removed row leaves a gap in the ids, or a previous digest that is
    // not the one before; an edited row a digest that is not its own.
    if (row.id != expected || text(values[7]) != previous || text(values[8]) != rowHash(row, previous))
      return expected;
    previous = text(values[8]);
    ++expected;
  }
  const auto head = db_.run("SELECT id, hash FROM audit_head WHERE one = 1");
  const std::int64_t last = expected - 1;
  // Finds rows missing at the end: with 6 and 7 gone from seven, `last` is 5 but the head says 7,
  // so 6 is returned. No rows and no head is a whole, empty trail.
  if (head.empty() ? last != 0 : (integer(head[0][0]) != last || text(head[0][1]) != previous)) return expected;
  return std::nullopt;
}

}  // namespace qz::serve
