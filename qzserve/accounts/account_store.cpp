/*
 * Keeps accounts, recovery codes, sessions and sign-in failures as rows of four tables, and holds
 * no state of its own beyond the database it was given. Changes that touch several rows, or that
 * check before they write, run inside one `transaction`, so no other caller sees them half done.
 * Session values are turned into digests before they reach a table, while passwords and recovery
 * codes arrive already hashed. Times are seconds that mostly come from the caller, which also sets
 * the limits they are compared with.
 */
#include "qzserve/accounts/account_store.h"

#include <sodium.h>

#include <stdexcept>

#include "errors/refusal.h"
#include "qzserve/accounts/password.h"
#include "qzserve/content_hash.h"

namespace qz::serve {

// Matches the exact lower-case names that `roleName` writes to the database; "Admin" gives
// nullopt. Renaming a role in one of the two would make `find` read the stored rows as viewer.
std::optional<Role> roleNamed(const std::string& name) {
  if (name == "viewer") return Role::viewer;
  if (name == "preparer") return Role::preparer;
  if (name == "admin") return Role::admin;
  return std::nullopt;
}

std::string roleName(Role role) {
  switch (role) {
    case Role::viewer: return "viewer";
    case Role::preparer: return "preparer";
    case Role::admin: return "admin";
  }
  // Reached only by a value outside the enum; it then counts as the role that may do least.
  return "viewer";
}

std::string accountNameProblem(const std::string& name) {
  // 32 characters pass, 33 do not; the size is in bytes, which is the same for the ASCII
  // characters let through below.
  if (name.empty() || name.size() > 32) return "an account's name has 1 to 32 characters";
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
          c == '-'))
      return "an account's name holds only letters, digits, '.', '_' and '-'";
  return "";
}

// The prefix keeps a session's digest apart from the digest of the same text hashed for another
// use. Changing it would orphan every stored session.
std::string sessionHash(const std::string& value) { return hashOf("session:" + value); }

bool AccountStore::any() { return !db_.run("SELECT 1 FROM accounts LIMIT 1").empty(); }

std::optional<Account> AccountStore::find(const std::string& name) {
  const auto rows = db_.run(
      "SELECT name, role, password, secret, locked, (SELECT count(*) FROM recovery_codes WHERE account = name) "
      "FROM accounts WHERE name = ?",
      {name});
  if (rows.empty()) return std::nullopt;
  const auto& row = rows[0];
  // A role the code does not know is read as viewer, so a strange value in the table never gives
  // more rights.
  return Account{text(row[0]), roleNamed(text(row[1])).value_or(Role::viewer), text(row[2]), text(row[3]),
                 integer(row[4]) != 0, integer(row[5])};
}

std::vector<Account> AccountStore::all() {
  std::vector<Account> accounts;
  // Each name is looked up again by `find`; an account removed in between is left out.
  for (const auto& row : db_.run("SELECT name FROM accounts ORDER BY name"))
    if (auto account = find(text(row[0]))) accounts.push_back(std::move(*account));
  return accounts;
}

// Called within the transaction of the change it guards, so the account cannot go between check
// and write. Without it an UPDATE for an unknown name would change no row and report nothing.
void AccountStore::mustExist(const std::string& name) {
  if (db_.run("SELECT 1 FROM accounts WHERE name = ?", {name}).empty())
    throw Refusal("there is no account " + name);
}

void AccountStore::add(const Account& account, const std::vector<std::string>& recoveryHashes) {
  db_.transaction([&] {
    if (!db_.run("SELECT 1 FROM accounts WHERE name = ?", {account.name}).empty())
      throw Refusal("there is an account " + account.name + " already");
    // A new account starts unlocked: `account.locked` and `recoveryCodesLeft` are not read, and
    // the codes left are counted from the rows added below.
    db_.run("INSERT INTO accounts (name, role, password, secret, locked, created) VALUES (?, ?, ?, ?, 0, ?)",
            {account.name, roleName(account.role), account.passwordHash, account.key,
             static_cast<std::int64_t>(std::time(nullptr))});
    for (const std::string& hash : recoveryHashes)
      db_.run("INSERT INTO recovery_codes (account, hash) VALUES (?, ?)", {account.name, hash});
  });
}

void AccountStore::setPassword(const std::string& name, const std::string& passwordHash) {
  db_.transaction([&] {
    mustExist(name);
    db_.run("UPDATE accounts SET password = ? WHERE name = ?", {passwordHash, name});
    // Whoever signed in with the old password has to sign in again.
    db_.run("DELETE FROM sessions WHERE account = ?", {name});
  });
}

void AccountStore::remove(const std::string& name) {
  db_.transaction([&] {
    mustExist(name);
    db_.run("DELETE FROM sessions WHERE account = ?", {name});
    db_.run("DELETE FROM recovery_codes WHERE account = ?", {name});
    db_.run("DELETE FROM accounts WHERE name = ?", {name});
  });
}

void AccountStore::setLocked(const std::string& name, bool locked) {
  db_.transaction([&] {
    mustExist(name);
    db_.run("UPDATE accounts SET locked = ? WHERE name = ?", {std::int64_t{locked}, name});
    // Locking ends the sessions at once. Unlocking clears the failures counted against the
    // account, but not those counted against an address.
    if (locked) db_.run("DELETE FROM sessions WHERE account = ?", {name});
    else db_.run("DELETE FROM failures WHERE kind = 'account' AND key = ?", {name});
  });
}

void AccountStore::resetFactor(const std::string& name, const std::string& key,
                               const std::vector<std::string>& recoveryHashes) {
  db_.transaction([&] {
    mustExist(name);
    // `last_step` goes back to 0 so that steps taken with the old key do not block codes of the
    // new one.
    db_.run("UPDATE accounts SET secret = ?, last_step = 0 WHERE name = ?", {key, name});
    db_.run("DELETE FROM recovery_codes WHERE account = ?", {name});
    for (const std::string& hash : recoveryHashes)
      db_.run("INSERT INTO recovery_codes (account, hash) VALUES (?, ?)", {name, hash});
    db_.run("DELETE FROM sessions WHERE account = ?", {name});
  });
}

bool AccountStore::takeStep(const std::string& name, std::int64_t step) {
  bool taken = false;
  db_.transaction([&] {
    // The comparison sits in the UPDATE itself, so of two requests with the same code only one
    // changes the row. With `last_step` 100, step 100 changes nothing, 101 is taken, and 100 is
    // refused from then on.
    db_.run("UPDATE accounts SET last_step = ? WHERE name = ? AND last_step < ?", {step, name, step});
    // `changes()` counts the rows of the latest write on the connection, so it must follow that
    // write directly, in the same transaction.
    taken = integer(db_.run("SELECT changes()")[0][0]) == 1;
  });
  return taken;
}

bool AccountStore::takeRecoveryCode(const std::string& name, const std::string& hash) {
  bool taken = false;
  db_.transaction([&] {
    // The inner SELECT picks a single row, so if a digest were stored twice one use would take
    // only one of them.
    db_.run("DELETE FROM recovery_codes WHERE rowid = (SELECT rowid FROM recovery_codes WHERE account = ? AND hash = ? "
            "LIMIT 1)",
            {name, hash});
    taken = integer(db_.run("SELECT changes()")[0][0]) == 1;
  });
  return taken;
}

std::string AccountStore::newSession(const std::string& name, std::int64_t now) {
  startSodium();
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  // 32 bytes make 64 hex digits, and the 65th place is for the closing null. `sessionAccount`
  // turns away any value that is not 64 long.
  char hex[65];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  const std::string value = hex;
  db_.run("INSERT INTO sessions (hash, account, created, seen) VALUES (?, ?, ?, ?)",
          {sessionHash(value), name, now, now});
  return value;
}

std::optional<std::string> AccountStore::sessionAccount(const std::string& value, std::int64_t now,
                                                        std::int64_t idle, std::int64_t total) {
  if (value.size() != 64) return std::nullopt;
  std::optional<std::string> account;
  db_.transaction([&] {
    // Sweeps the sessions of all accounts, before the lookup, so one past its time cannot be
    // found. With `now` 10000 and `idle` 900, a session seen at 9100 stays and one seen at 9099
    // goes.
    db_.run("DELETE FROM sessions WHERE seen < ? OR created < ?", {now - idle, now - total});
    const auto rows = db_.run(
        "SELECT s.account, s.seen FROM sessions s JOIN accounts a ON a.name = s.account WHERE s.hash = ? AND a.locked = 0",
        {sessionHash(value)});
    if (rows.empty()) return;
    account = text(rows[0][0]);
    // Further requests within the same second skip this write.
    if (integer(rows[0][1]) != now) db_.run("UPDATE sessions SET seen = ? WHERE hash = ?", {now, sessionHash(value)});
  });
  return account;
}

void AccountStore::endSession(const std::string& value) {
  db_.run("DELETE FROM sessions WHERE hash = ?", {sessionHash(value)});
}

void AccountStore::endSessions(const std::string& name) { db_.run("DELETE FROM sessions WHERE account = ?", {name}); }

void AccountStore::addFailure(const std::string& kind, const std::string& key, std::int64_t now) {
  db_.run("INSERT INTO failures (kind, key, at) VALUES (?, ?, ?)", {kind, key, now});
}

std::pair<std::int64_t, std::int64_t> AccountStore::failuresSince(const std::string& kind, const std::string& key,
                                                                  std::int64_t since) {
  // An aggregate gives one row even when nothing matches, so `rows[0]` exists; `coalesce` turns
  // the NULL of an empty `max` into 0. A failure exactly at `since` counts.
  const auto rows =
      db_.run("SELECT count(*), coalesce(max(at), 0) FROM failures WHERE kind = ? AND key = ? AND at >= ?",
              {kind, key, since});
  return {integer(rows[0][0]), integer(rows[0][1])};
}

void AccountStore::clearFailures(const std::string& kind, const std::string& key) {
  db_.run("DELETE FROM failures WHERE kind = ? AND key = ?", {kind, key});
}

}  // namespace qz::serve
