// The accounts of the archive, their sessions and their recent sign-in
// failures, in the server's database (database.h says how it is kept).
//
// An account has a name (1 to 32 of letters, digits, '.', '_', '-'), a
// role, the hash of its password, its second factor's key and recovery
// codes (hashed), and a lock that `users lock` sets. A session is a random
// 256-bit value that only its browser holds: the store keeps its SHA-256.
// Every method may be called from any thread; each is one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qzserve/accounts/database.h"

namespace qz::serve {

// What an account may do: a viewer reads the list, a client's pages, its
// PDF and its dump; a preparer also prints; an admin also reads the audit
// trail in the browser.
enum class Role { viewer, preparer, admin };
std::optional<Role> roleNamed(const std::string& name);
std::string roleName(Role role);

struct Account {
  std::string name;
  Role role = Role::viewer;
  std::string passwordHash, key;
  bool locked = false;
  std::int64_t recoveryCodesLeft = 0;
};

// Why `name` cannot be an account's ("" when it can).
std::string accountNameProblem(const std::string& name);

class AccountStore {
 public:
  explicit AccountStore(Database& database) : db_(database) {}

  bool any();
  std::optional<Account> find(const std::string& name);
  std::vector<Account> all();

  // Each throws Refusal when the account exists (add) or does
  // not (the others), naming it.
  void add(const Account& account, const std::vector<std::string>& recoveryHashes);
  void setPassword(const std::string& name, const std::string& passwordHash);
  void remove(const std::string& name);
  void setLocked(const std::string& name, bool locked);
  void resetFactor(const std::string& name, const std::string& key, const std::vector<std::string>& recoveryHashes);

  // Takes TOTP step `step` for the account when it is later than every step
  // it took before (a code is good once); false when it is not.
  bool takeStep(const std::string& name, std::int64_t step);
  // Uses up the recovery code of digest `hash`; false when the account has
  // no such code left.
  bool takeRecoveryCode(const std::string& name, const std::string& hash);

  // A new session for the account, made at `now`: the value for the cookie.
  std::string newSession(const std::string& name, std::int64_t now);
  // The account of the session `value` when it was seen within `idle`
  // seconds and made within `total`; marks it seen at `now`. Ends the
  // session (and any other past its time) when it is over.
  std::optional<std::string> sessionAccount(const std::string& value, std::int64_t now, std::int64_t idle,
                                            std::int64_t total);
  void endSession(const std::string& value);
  void endSessions(const std::string& name);

  // Sign-in failures, by kind ("account", "address") and key.
  void addFailure(const std::string& kind, const std::string& key, std::int64_t now);
  // How many since `since`, and the time of the last.
  std::pair<std::int64_t, std::int64_t> failuresSince(const std::string& kind, const std::string& key,
                                                     std::int64_t since);
  void clearFailures(const std::string& kind, const std::string& key);

 private:
  void mustExist(const std::string& name);
  Database& db_;
};

// The digest a session's value is kept as.
std::string sessionHash(const std::string& value);

}  // namespace qz::serve
