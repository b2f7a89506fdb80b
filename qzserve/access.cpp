/*
 * Decides for each request whether it may go on, and answers the sign-in, sign-out and audit
 * addresses itself. admit is the way in: it returns a Caller for a request that may go on, or
 * nullopt once it has filled the response. While there are no accounts, other requests pass with
 * an empty Caller; after one has been seen, each needs a session found through its cookie. The
 * database and the objects built on it are opened on first need, so opened() must have returned
 * true before they are used.
 */
#include "qzserve/access.h"

#include <unistd.h>

#include "qzserve/account_pages.h"
#include "qzserve/accounts/home_folder.h"
#include "qzserve/html_text.h"
#include "qzserve/html_views.h"

namespace qz::serve {
namespace {

constexpr const char* kCookie = "qz_session";

void page(httplib::Response& response, int status, const std::string& html) {
  response.status = status;
  response.set_content(html, "text/html; charset=utf-8");
}

// Where a sign-in may lead: a path of this server, never another site.
std::string safeNext(const std::string& next) {
  // A browser reads a path beginning with two slashes as another host, and a "/sign-" path would
  // lead back to signing in or out; both become "/".
  if (next.empty() || next[0] != '/' || next.starts_with("//") || next.starts_with("/sign-") || !checkTarget(next))
    return "/";
  return next;
}

// A page a browser shows is sent to sign in; anything else (a file, a
// form's POST) is told it lacks a session.
bool isPage(const httplib::Request& request, const Target& target) {
  if (request.method != "GET" && request.method != "HEAD") return false;
  const auto& parts = target.parts;
  // A path such as /clients/smith/printed/list has four parts with "printed" third, so it counts
  // as a page; /clients/smith/printed has three and gets the 401 instead.
  return parts.empty() || (parts.size() == 1 && parts[0] == "audit") ||
         (parts.size() == 2 && parts[0] == "clients") ||
         (parts.size() == 4 && parts[0] == "clients" && parts[2] == "printed");
}

std::string clientOf(const Target& target) {
  return target.parts.size() >= 2 && target.parts[0] == "clients" ? target.parts[1] : "";
}

}  // namespace

// A home without a database file has no accounts, which is answered without opening a database
// there.
bool homeHasAccounts(const std::string& home) {
  if (::access(databasePath(home).c_str(), F_OK) != 0) return false;
  Database db(databasePath(home));
  return AccountStore(db).any();
}

Access::Access(const std::string& home, SignInTimes times, bool secureCookie, const RequestGuard& guard)
    : home_(home), times_(times), secureCookie_(secureCookie), guard_(guard) {
  opened();
}

Access::~Access() = default;

bool Access::opened() {
  if (opened_) return true;
  // A server with no database yet looks for one at each request: a stat.
  if (::access(databasePath(home_).c_str(), F_OK) != 0) return false;
  std::lock_guard lock(opening_);
  // Asked again under the lock: another thread may have finished opening while this one waited,
  // and a second pass would replace objects already in use.
  if (opened_) return true;
  makeHome(home_);
  db_ = std::make_unique<Database>(databasePath(home_));
  accounts_ = std::make_unique<AccountStore>(*db_);
  audit_ = std::make_unique<AuditTrail>(*db_);
  signIn_ = std::make_unique<SignIn>(*accounts_, *audit_, times_);
  // Set last, because the test at the top lets a thread go on to the objects without taking the
  // lock.
  opened_ = true;
  return true;
}

// Once an account has been seen the answer stays true, so accounts removed later do not open the
// server to everyone. Until then each call looks again, which lets a first account take effect
// without a restart.
bool Access::signInAsked() {
  if (!asked_ && opened() && accounts_->any()) asked_ = true;
  return asked_;
}

// Walks the header piece by piece and matches the name only at the start of a piece. In "a=1;
// qz_session=abc" the second piece starts at 5 and ends at 19; the name with its "=" takes 11,
// leaving 3 characters from 16. The first match wins, and "" means no such cookie.
std::string Access::cookieValue(const httplib::Request& request) const {
  const std::string cookies = request.get_header_value("Cookie");
  const std::string name = std::string(kCookie) + "=";
  for (std::size_t at = 0; at < cookies.size();) {
    while (at < cookies.size() && (cookies[at] == ' ' || cookies[at] == ';')) ++at;
    const std::size_t end = std::min(cookies.find(';', at), cookies.size());
    if (cookies.compare(at, name.size(), name) == 0) return cookies.substr(at + name.size(), end - at - name.size());
    at = end;
  }
  return "";
}

// With no database yet there is no trail to write to, and the event is dropped.
void Access::record(const Caller& caller, const httplib::Request& request, const std::string& client,
                    const std::string& action, const std::string& outcome) {
  if (opened()) audit_->record(caller.account, request.remote_addr, client, action, outcome);
}

std::string Access::withAccountBar(const Caller& caller, std::string html) const {
  if (caller.account.empty()) return html;
  // The marker is seven characters long, so the bar goes in right after its newline; a page
  // without the marker is returned unchanged.
  const std::size_t body = html.find("<body>\n");
  if (body != std::string::npos)
    html.insert(body + 7, accountBar(caller.account, roleName(caller.role), caller.role == Role::admin));
  return html;
}

std::optional<Caller> Access::admit(const httplib::Request& request, httplib::Response& response,
                                    const Target& target) {
  const auto& parts = target.parts;
  const bool own = parts.size() == 1 && (parts[0] == "sign-in" || parts[0] == "sign-out" || parts[0] == "audit");
  if (!signInAsked()) {
    if (!own) return Caller{};
    page(response, 404, messagePage("Not found", "this server has no accounts: nobody signs in"));
    return std::nullopt;
  }
  // Signing in and out are handled before the session is asked for; otherwise a browser without a
  // session would be redirected to /sign-in from /sign-in itself.
  if (parts.size() == 1 && parts[0] == "sign-in") {
    if (request.method == "POST") signInAttempt(request, response);
    else signInForm(request, response);
    return std::nullopt;
  }
  if (parts.size() == 1 && parts[0] == "sign-out") {
    if (request.method != "POST") {
      page(response, 405, messagePage("Wrong method", "this address takes POST only"));
    } else if (guard_.sameOrigin(request.get_header_value("Host"), request.get_header_value("Origin"),
                                 request.get_header_value("Referer"))) {
      signIn_->signOut(cookieValue(request), request.remote_addr);
      // Max-Age=0 makes the browser drop the cookie; the path must be the one it was set with, or
      // the old cookie would stay.
      response.set_header("Set-Cookie", std::string(kCookie) + "=; Max-Age=0; HttpOnly; SameSite=Strict; Path=/" +
                                            (secureCookie_ ? "; Secure" : ""));
      response.set_redirect("/sign-in", 303);
    } else {
      page(response, 403, messagePage("Refused", "a sign-out must come from this server's own page"));
    }
    return std::nullopt;
  }
  const std::string value = cookieValue(request);
  // A missing cookie and an unknown session both end up as no account, and are treated alike
  // below.
  const std::optional<Account> account = value.empty() ? std::nullopt : signIn_->session(value);
  if (!account) {
    // No account is known here, so "-" stands in its place. Only the first part of the path goes
    // into the action, as in "GET clients"; the client has its own column.
    audit_->record("-", request.remote_addr, clientOf(target), request.method + " " + (parts.empty() ? "/" : parts[0]),
                   "refused: not signed in");
    if (isPage(request, target)) {
      response.set_redirect("/sign-in?next=" + urlPart(request.path), 303);
    } else {
      page(response, 401, messagePage("Sign in first", "this address answers a signed-in session only"));
    }
    return std::nullopt;
  }
  Caller caller{account->name, account->role, value};
  if (parts.size() == 1 && parts[0] == "audit") {
    auditPage(request, response, caller);
    return std::nullopt;
  }
  return caller;
}

void Access::signInForm(const httplib::Request& request, httplib::Response& response) {
  const std::string next = safeNext(request.get_param_value("next"));
  const std::string value = cookieValue(request);
  // A browser that already has a session goes straight to where it was heading, without the form.
  if (!value.empty() && signIn_->session(value)) return response.set_redirect(next, 303);
  page(response, 200, signInPage("", next));
}

void Access::signInAttempt(const httplib::Request& request, httplib::Response& response) {
  const std::string next = safeNext(request.get_param_value("next"));
  if (!guard_.sameOrigin(request.get_header_value("Host"), request.get_header_value("Origin"),
                         request.get_header_value("Referer"))) {
    audit_->record("-", request.remote_addr, "", "sign-in", "refused: from another site's page");
    return page(response, 403, messagePage("Refused", "a sign-in must come from this server's own page"));
  }
  const SignInResult result =
      signIn_->attempt(request.get_param_value("account"), request.get_param_value("password"),
                       request.get_param_value("code"), request.remote_addr);
  switch (result.kind) {
    // The old session ends only after a successful attempt, so a failed one leaves the browser
    // signed in as it was.
    case SignInResult::Kind::signedIn:
      // The session the browser held before, if any, ends: one browser, one.
      if (const std::string before = cookieValue(request); !before.empty()) accounts_->endSession(before);
      // Without Max-Age or Expires the browser keeps the cookie only for its own session; HttpOnly
      // hides it from page scripts.
      response.set_header("Set-Cookie", std::string(kCookie) + "=" + result.session +
                                            "; HttpOnly; SameSite=Strict; Path=/" + (secureCookie_ ? "; Secure" : ""));
      return response.set_redirect(next, 303);
    case SignInResult::Kind::waiting:
      response.set_header("Retry-After", std::to_string(result.waitSeconds));
      return page(response, 429,
                  signInPage("Too many failed sign-ins: wait " + std::to_string(result.waitSeconds) +
                                 " seconds before trying again.",
                             next));
    case SignInResult::Kind::locked:
      return page(response, 403, signInPage("This account is locked: ask the office's administrator.", next));
    case SignInResult::Kind::refused: break;
  }
  // One message covers account, password and code, so the answer does not tell which of them was
  // wrong.
  page(response, 401, signInPage("The account, password or code is not right.", next));
}

void Access::auditPage(const httplib::Request& request, httplib::Response& response, const Caller& caller) {
  if (request.method != "GET" && request.method != "HEAD")
    return page(response, 405, messagePage("Wrong method", "this address takes GET only"));
  if (caller.role != Role::admin) {
    record(caller, request, "", "audit trail", "refused: not an admin");
    return page(response, 403, messagePage("Refused", "only an admin reads the audit trail"));
  }
  const AuditFilter filter{request.get_param_value("client"), request.get_param_value("user"),
                           request.get_param_value("since")};
  // Recorded before the trail is checked and its rows are read, so this viewing is already part of
  // what the page is made from.
  record(caller, request, "", "audit trail", "shown");
  // An empty result means the trail is unbroken; the 0 passed to the page is then only a filler
  // beside the true flag.
  const std::optional<std::int64_t> broken = audit_->brokenAt();
  page(response, 200,
       withAccountBar(caller, serve::auditPage(audit_->rows(filter, 500), filter, !broken, broken.value_or(0))));
}

}  // namespace qz::serve
