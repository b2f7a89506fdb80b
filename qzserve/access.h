// Who may ask the server what, checked on the server for every request
// before any handler of the archive runs.
//
// With accounts (at least one in the server's database), every page and
// file answers only a signed-in session: a page asked without one gets a
// redirect to /sign-in, anything else 401, and neither holds client data.
// The session comes in the cookie "qz_session" (HttpOnly; SameSite=Strict;
// Path=/; Secure unless the server is plain HTTP on the loopback).
// /sign-in (GET the form, POST the attempt), /sign-out (POST) and /audit
// (GET, admins only) are answered here.
//
// Without accounts the server is one person's on one machine, as it always
// was: every request may do everything but read the audit trail (kept all
// the same when the server's folder has a database). The first account
// made while the server runs takes effect at once; once there were
// accounts, sign-in stays asked until the server stops, even when the last
// one is removed (then nobody gets in).
//
// Every request that reads a client, prints or is refused is a row of the
// audit trail. Thread-safe.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

#include "qzserve/accounts/account_store.h"
#include "qzserve/accounts/audit_trail.h"
#include "qzserve/accounts/database.h"
#include "qzserve/accounts/sign_in.h"
#include "qzserve/request_guard.h"

namespace qz::serve {

struct Caller {
  std::string account;  // "" without accounts
  Role role = Role::preparer;
  std::string session;  // the session's value, "" without accounts
};

// Whether the server's folder `home` holds an account (the server needs
// one to serve off the loopback).
bool homeHasAccounts(const std::string& home);

class Access {
 public:
  // Opens the database in `home` when there is one (else once there is).
  // `secureCookie`: the server speaks HTTPS, or is not on the loopback.
  Access(const std::string& home, SignInTimes times, bool secureCookie, const RequestGuard& guard);
  ~Access();

  // Whether sign-in is asked (the database holds, or held, an account).
  bool signInAsked();

  // The caller of `request` when the router is to go on with it; nullopt
  // when it was answered here (a sign-in page, a redirect, a refusal).
  std::optional<Caller> admit(const httplib::Request& request, httplib::Response& response, const Target& target);

  static bool mayPrint(const Caller& caller) { return caller.role != Role::viewer; }

  // A row of the audit trail for what `caller` asked (nothing without a
  // database).
  void record(const Caller& caller, const httplib::Request& request, const std::string& client,
              const std::string& action, const std::string& outcome);

  // `page` with the bar of the signed-in account at its top (as it is
  // without accounts).
  std::string withAccountBar(const Caller& caller, std::string page) const;

 private:
  void signInForm(const httplib::Request& request, httplib::Response& response);
  void signInAttempt(const httplib::Request& request, httplib::Response& response);
  void auditPage(const httplib::Request& request, httplib::Response& response, const Caller& caller);
  std::string cookieValue(const httplib::Request& request) const;
  bool opened();  // opens the database when it has come since

  std::string home_;
  SignInTimes times_;
  std::mutex opening_;
  std::atomic<bool> opened_{false}, asked_{false};
  std::unique_ptr<Database> db_;
  std::unique_ptr<AccountStore> accounts_;
  std::unique_ptr<AuditTrail> audit_;
  std::unique_ptr<SignIn> signIn_;
  bool secureCookie_;
  const RequestGuard& guard_;
};

}  // namespace qz::serve
