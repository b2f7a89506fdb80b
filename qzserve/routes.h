// The server's HTTP routes:
//
//   GET  /                                 the archive's list: ?q= narrows, ?sort=COLUMN&dir=asc|desc, ?page=N&size=N
//   GET  /clients/BASE/                    a client's page
//   GET  /clients/BASE/pages/HASH/N.png    page N of the client's view HASH
//   GET  /clients/BASE/client.pdf          the whole run as a PDF (QZMAIN print --preview)
//   GET  /clients/BASE/dump.json           the client's files as QZMAIN dump describes them
//   POST /clients/BASE/print               token, device [, confirm=yes]: asks, then prints and
//                                          redirects to the result
//   GET  /clients/BASE/printed/ID          a print's result
//   /sign-in, /sign-out, /audit            answered by the access check (access.h)
//
// Every request passes the access check (access.h) before the archive is
// read: without a session (where there are accounts) it goes no further.
// Every request is checked first (request_guard.h): a target refused is
// 400, a Host not the server's 421, an unknown client or page 404, another
// method 405; a print without the page's token or from another origin
// 403, to a device the table lacks 400; a print from a viewer 403, with a
// token already used a redirect to its result. Whatever a client's files hold, the
// answer is a page that says so, never a stopped server.
#pragma once

#include <httplib.h>

#include "qzserve/access.h"
#include "qzserve/archive_listing.h"
#include "qzserve/client_print.h"
#include "qzserve/page_cache.h"
#include "qzserve/print_tokens.h"
#include "qzserve/request_guard.h"

namespace qz::serve {

struct Services {
  Archive& archive;
  PageCache& cache;
  Printing& printing;
  const RequestGuard& guard;
  Access& access;
  PrintTokens& tokens;
};

// Routes every method and target of `server` to the services, and bounds
// what a request may send.
void addRoutes(httplib::Server& server, Services& services);

}  // namespace qz::serve
