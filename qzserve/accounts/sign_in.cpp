/*
 * Decides sign-ins and looks up or ends the sessions they yield. `attempt` first asks `waitFor`
 * about the name and the address, then checks password and second factor, then the lock, and only
 * after that opens a session; each of its outcomes is recorded in the audit trail. Accounts,
 * failures and sessions live in the AccountStore, so what this class itself shares between threads
 * is the limit on simultaneous password checks.
 */
#include "qzserve/accounts/sign_in.h"

#include <algorithm>
#include <ctime>

#include "qzserve/accounts/password.h"
#include "qzserve/accounts/second_factor.h"

namespace qz::serve {
namespace {

constexpr std::int64_t kLongestWait = 24 * 3600;

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

SignIn::SignIn(AccountStore& accounts, AuditTrail& audit, SignInTimes times)
    : accounts_(accounts), audit_(audit), times_(times), standInHash_(passwordHash("stand-in password")),
      standInKey_(newTotpKey()) {}

std::int64_t SignIn::waitFor(const std::string& kind, const std::string& key, std::int64_t at) {
  const auto [count, last] = accounts_.failuresSince(kind, key, at - SignInTimes::kWindow);
  if (count < SignInTimes::kFailuresAllowed) return 0;
  // With firstWait at 60, the fifth failure gives 60 s, the sixth 120 and the seventh 240; if the
  // seventh was 30 s ago, 210 remain. The shift stops at 20 to keep the number from overflowing
  // before the cap applies.
  const std::int64_t doublings = std::min<std::int64_t>(count - SignInTimes::kFailuresAllowed, 20);
  const std::int64_t wait = std::min(kLongestWait, times_.firstWait << doublings);
  return std::max<std::int64_t>(0, last + wait - at);
}

bool SignIn::secondFactor(const Account& account, const std::string& code, std::int64_t at) {
  // Six digits are taken as a TOTP code and anything else as a recovery code; the two cannot
  // collide, as recovery codes have ten letters. A correct code still fails if `takeStep` turns
  // its step down.
  if (code.size() == 6 && code.find_first_not_of("0123456789") == std::string::npos) {
    const std::optional<std::int64_t> step = totpStep(account.key, code, at);
    return step && accounts_.takeStep(account.name, *step);
  }
  return accounts_.takeRecoveryCode(account.name, recoveryCodeHash(code));
}

SignInResult SignIn::attempt(const std::string& name, const std::string& password, const std::string& code,
                             const std::string& address) {
  const std::int64_t at = now();
  // A name that breaks the naming rules is recorded as "?", which keeps arbitrary typed text out
  // of the audit trail.
  const std::string shown = accountNameProblem(name).empty() ? name : "?";
  const std::int64_t wait = std::max(waitFor("account", name, at), waitFor("address", address, at));
  // Returns before any failure is added, so trying again while waiting does not lengthen the wait.
  if (wait > 0) {
    audit_.record(shown, address, "", "sign-in", "refused: too many failures, waits " + std::to_string(wait) + " s");
    return {SignInResult::Kind::waiting, "", wait};
  }
  const std::optional<Account> account = accounts_.find(name);
  // Both checks run whatever the first said, against stand-ins where there
  // is no account: every wrong answer takes the same time.
  bool passwordRight = false;
  {
    // Each check takes 64 MiB for a moment: a flood of sign-ins waits here
    // rather than taking the machine's memory.
    std::lock_guard slot(checking_);
    passwordRight = passwordMatches(account ? account->passwordHash : standInHash_, password);
  }
  bool codeRight = false;
  // The code is used up only once the password is right; otherwise a wrong password could spend
  // someone's recovery code.
  if (account && passwordRight) codeRight = secondFactor(*account, code, at);
  else (void)totpStep(account ? account->key : standInKey_, code, at);  // the work a right password does
  if (!account || !passwordRight || !codeRight) {
    accounts_.addFailure("account", name, at);
    accounts_.addFailure("address", address, at);
    // Worked out again with the new failures, for the audit row alone; the caller learns of a wait
    // at the next attempt.
    const std::int64_t now_waits = std::max(waitFor("account", name, at), waitFor("address", address, at));
    audit_.record(shown, address, "", "sign-in",
                  "failed: the name, password or code was wrong" +
                      (now_waits > 0 ? "; waits " + std::to_string(now_waits) + " s" : std::string()));
    return {SignInResult::Kind::refused, "", 0};
  }
  // Tested after the credentials, so only someone who has them all right is told of the lock.
  if (account->locked) {
    audit_.record(name, address, "", "sign-in", "refused: the account is locked");
    return {SignInResult::Kind::locked, "", 0};
  }
  // The address's failures stay, so signing in to one account does not reset the count for guesses
  // at others.
  accounts_.clearFailures("account", name);
  const std::string session = accounts_.newSession(name, at);
  audit_.record(name, address, "", "sign-in", "done");
  return {SignInResult::Kind::signedIn, session, 0};
}

std::optional<Account> SignIn::session(const std::string& value) {
  const std::optional<std::string> name = accounts_.sessionAccount(value, now(), times_.idle, times_.total);
  if (!name) return std::nullopt;
  return accounts_.find(*name);
}

void SignIn::signOut(const std::string& value, const std::string& address) {
  // An unknown or expired session is passed over without an audit row.
  if (const std::optional<std::string> name = accounts_.sessionAccount(value, now(), times_.idle, times_.total)) {
    accounts_.endSession(value);
    audit_.record(*name, address, "", "sign-out", "done");
  }
}

}  // namespace qz::serve
