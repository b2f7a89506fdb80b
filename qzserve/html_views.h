// The server's pages, as HTML: the archive's list, a client's page, the
// print's confirmation and summary, and a message. Each is a whole page
// with its style inline; the list's search as one types is a few lines of
// plain JavaScript over rows the server already narrowed, so that every
// page works with JavaScript off. Everything from the archive is escaped.
#pragma once

#include <string>
#include <vector>

#include "qzserve/archive_listing.h"
#include "qzserve/client_print.h"
#include "qzserve/page_cache.h"

namespace qz::serve {

// How the list is sorted: by the names on the return, the identifying
// number, the base name (the default) or the time of the last change
// (newest first).
enum class SortBy { name, number, base, changed };
SortBy sortByName(const std::string& name);

// The clients that `query` finds (in their base, names or number, any
// letter case; every client for ""), sorted.
std::string archivePage(const Listing& listing, const std::string& folder, const std::string& query, SortBy sort);

std::string clientPage(const ArchiveClient& client, const ClientView& view, const std::vector<std::string>& printers,
                       const std::string& token);

// Asks to confirm printing the client to `device`.
std::string confirmPage(const ArchiveClient& client, const std::string& device, const std::string& token);

std::string printedPage(const ArchiveClient& client, const std::string& device, const PrintResult& result);

std::string messagePage(const std::string& title, const std::string& message);

// A whole page of the server's look around `body` (already HTML).
std::string pageLayout(const std::string& title, const std::string& body);

}  // namespace qz::serve
