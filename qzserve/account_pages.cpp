/*
 * Builds the HTML of the sign-in form, the audit table and the bar of a signed-in account as
 * strings, keeping no state. Texts handed in pass through `escaped` before they join the markup,
 * while row numbers go in as digits. The two pages end in `htmlPage`, which gets a title and the
 * body; the bar is a fragment for a caller to place in a page.
 */
#include "qzserve/account_pages.h"

#include "qzserve/html_text.h"
#include "qzserve/html_views.h"

namespace qz::serve {

std::string signInPage(const std::string& problem, const std::string& next) {
  std::string body = "<h1>Sign in to the client archive</h1>\n";
  if (!problem.empty()) body += "<p id=\"problem\" class=\"bad\" role=\"alert\">" + escaped(problem) + "</p>\n";
  // `next` travels in a hidden field, so the POST brings back where to go after signing in.
  // `required` is checked by the browser alone, and the code field stays plain text because a
  // recovery code may be typed there too.
  body +=
      "<form id=\"sign-in\" method=\"post\" action=\"/sign-in\">"
      "<input type=\"hidden\" name=\"next\" value=\"" + escaped(next) + "\">"
      "<p><label for=\"account\">Account</label><br><input id=\"account\" name=\"account\" autocomplete=\"username\" "
      "autocapitalize=\"none\" spellcheck=\"false\" required></p>"
      "<p><label for=\"password\">Password</label><br><input id=\"password\" name=\"password\" type=\"password\" "
      "autocomplete=\"current-password\" required></p>"
      "<p><label for=\"code\">Six-digit code from the authenticator app (or a recovery code)</label><br>"
      "<input id=\"code\" name=\"code\" autocomplete=\"one-time-code\" required></p>"
      "<p><button id=\"go\">Sign in</button></p></form>\n";
  return htmlPage("Sign in - client archive", body);
}

std::string auditPage(const std::vector<AuditRow>& rows, const AuditFilter& filter, bool whole, long long brokenAt) {
  std::string body = "<nav><a href=\"/\">&larr; Archive</a></nav>\n<h1>Audit trail</h1>\n";
  // `brokenAt` is read only when `whole` is false. Nothing is checked here against `rows`, which
  // may be just the part the filter let through.
  body += whole ? "<p id=\"chain\" class=\"muted\">The chain of rows is whole.</p>\n"
                : "<p id=\"chain\" class=\"bad\">The chain of rows is broken at row " + std::to_string(brokenAt) +
                      ": a row there was edited, added or removed.</p>\n";
  // A GET form keeps the filter in the page's address, so a reload asks the same again. Its field
  // `user` is `filter.account`.
  body += "<form class=\"search\" method=\"get\" action=\"/audit\">"
          "<label>Client <input name=\"client\" value=\"" + escaped(filter.client) + "\"></label>"
          "<label>Account <input name=\"user\" value=\"" + escaped(filter.account) + "\"></label>"
          "<label>Since <input name=\"since\" placeholder=\"YYYY-MM-DD\" value=\"" + escaped(filter.since) + "\"></label>"
          "<button>Show</button></form>\n";
  body += "<table id=\"audit\"><thead><tr><th>Row</th><th>When (UTC)</th><th>Account</th><th>From</th><th>Client</th>"
          "<th>Action</th><th>Outcome</th></tr></thead><tbody>\n";
  for (const AuditRow& row : rows)
    body += "<tr><td>" + std::to_string(row.id) + "</td><td class=\"nowrap\">" + escaped(row.at) + "</td><td>" +
            escaped(row.account) + "</td><td>" + escaped(row.address) + "</td><td>" + escaped(row.client) +
            "</td><td>" + escaped(row.action) + "</td><td>" + escaped(row.outcome) + "</td></tr>\n";
  body += "</tbody></table>\n";
  return htmlPage("Audit trail - client archive", body);
}

// Signing out posts the form, as /sign-out takes POST; the link beside it is a plain GET. `admin`
// decides only whether that link is shown, `role` is only text.
std::string accountBar(const std::string& account, const std::string& role, bool admin) {
  return "<form id=\"account-bar\" method=\"post\" action=\"/sign-out\" class=\"actions\" style=\"justify-content: "
         "flex-end; margin: 0\"><span class=\"muted\">Signed in as <b id=\"signed-in\">" +
         escaped(account) + "</b> (" + escaped(role) + ")</span>" +
         (admin ? "<a class=\"quiet\" href=\"/audit\">Audit trail</a>" : "") +
         "<button id=\"sign-out\" class=\"quiet\">Sign out</button></form>\n";
}

}  // namespace qz::serve
