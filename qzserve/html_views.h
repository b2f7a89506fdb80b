// The server's pages, as HTML: a client's page, the print's confirmation
// and summary, and a message (the archive's list is archive_page.h). Each
// is a whole page with its style inline, and works with JavaScript off.
// Everything from the archive is escaped.
#pragma once

#include <string>
#include <vector>

#include "qzserve/archive_listing.h"
#include "qzserve/client_print.h"
#include "qzserve/page_cache.h"

namespace qz::serve {

// A whole page: `body` under the title, the style inline, `script` (may be
// "") at the end.
std::string htmlPage(const std::string& title, const std::string& body, const std::string& script = "");

std::string clientPage(const ArchiveClient& client, const ClientView& view, const std::vector<std::string>& printers,
                       const std::string& token);

// Asks to confirm printing the client to `device`.
std::string confirmPage(const ArchiveClient& client, const std::string& device, const std::string& token);

std::string printedPage(const ArchiveClient& client, const std::string& device, const PrintResult& result);

std::string messagePage(const std::string& title, const std::string& message);

}  // namespace qz::serve
