// Signing in: an account's name, its password and a code of its second
// factor (or one of its recovery codes), checked together.
//
// A wrong name, password or code gets the same answer, and takes as long:
// the password is checked against a stand-in hash when there is no such
// account, and the code against a stand-in key. A TOTP code is good within
// one step either side of now, once. After 5 failures within 15 minutes
// an account's name (whether or not it is an account) and, apart, a source
// address wait before they may try again: `firstWait` seconds, doubling
// with each failure after that (at most a day). A right sign-in clears the
// account's failures. An account locked by `users lock` stays locked.
//
// Every attempt is a row of the audit trail, in words that do not say which
// part was wrong. Thread-safe; each attempt is a few transactions.
#pragma once

#include <cstdint>
#include <optional>
#include <semaphore>
#include <string>

#include "qzserve/accounts/account_store.h"
#include "qzserve/accounts/audit_trail.h"

namespace qz::serve {

// The times of sessions and waits, in seconds; tests make them short.
struct SignInTimes {
  std::int64_t idle = 15 * 60, total = 8 * 3600, firstWait = 60;
  static constexpr std::int64_t kWindow = 15 * 60;
  static constexpr std::int64_t kFailuresAllowed = 5;
};

struct SignInResult {
  enum class Kind { signedIn, refused, waiting, locked } kind = Kind::refused;
  std::string session;       // signedIn: the cookie's value
  std::int64_t waitSeconds = 0;  // waiting
};

class SignIn {
 public:
  SignIn(AccountStore& accounts, AuditTrail& audit, SignInTimes times);

  SignInResult attempt(const std::string& name, const std::string& password, const std::string& code,
                       const std::string& address);

  // The account of a session, and its role; nullopt when there is none.
  std::optional<Account> session(const std::string& value);
  void signOut(const std::string& value, const std::string& address);

  const SignInTimes& times() const { return times_; }

 private:
  // Seconds still to wait for `key` of `kind`; 0 when it may try.
  std::int64_t waitFor(const std::string& kind, const std::string& key, std::int64_t now);
  bool secondFactor(const Account& account, const std::string& code, std::int64_t now);

  AccountStore& accounts_;
  AuditTrail& audit_;
  SignInTimes times_;
  std::string standInHash_, standInKey_;
  // At most a few password checks at once (Argon2id's memory).
  struct Slots {
    std::counting_semaphore<4> free{4};
    void lock() { free.acquire(); }
    void unlock() { free.release(); }
  } checking_;
};

}  // namespace qz::serve
