// The server's HTTP routes:
//
//   GET  /                                 the archive's list: ?q= narrows, ?sort=COLUMN&dir=asc|desc, ?page=N&size=N
//   GET  /clients/BASE/                    a client's page
//   GET  /clients/BASE/pages/HASH/N.png    page N of the client's view HASH
//   GET  /clients/BASE/client.pdf          the whole run as a PDF (QZMAIN print --preview)
//   GET  /clients/BASE/dump.json           the client's files as QZMAIN dump describes them
//   POST /clients/BASE/print               token, device [, confirm=yes]: asks, then prints
//
// Every request is checked first (request_guard.h): a target refused is
// 400, a Host not the server's 421, an unknown client or page 404, another
// method 405; a print without the page's token or from another origin
// 403, to a device the table lacks 400. Whatever a client's files hold, the
// answer is a page that says so, never a stopped server.
#pragma once

#include <httplib.h>

#include "qzserve/archive_listing.h"
#include "qzserve/client_print.h"
#include "qzserve/page_cache.h"
#include "qzserve/request_guard.h"

namespace qz::serve {

struct Services {
  Archive& archive;
  PageCache& cache;
  Printing& printing;
  const RequestGuard& guard;
};

// Routes every method and target of `server` to the services, and bounds
// what a request may send.
void addRoutes(httplib::Server& server, Services& services);

}  // namespace qz::serve
