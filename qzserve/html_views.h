// The server's pages, as HTML: a client's page, the print's confirmation
// and summary, and a message (the archive's list is archive_page.h). Each
// is a whole page with its style inline, and works with JavaScript off.
// Everything from the archive is escaped.
#pragma once

#include <string>
#include <vector>

#include "qzserve/archive_listing.h"
#include "qzserve/client_print.h"
#include "qzserve/notepad_pages.h"
#include "qzserve/page_cache.h"
#include "qzserve/printer_check.h"

namespace qz::serve {

// A whole page: `body` under the title, the style inline, `script` (may be
// "") at the end.
std::string htmlPage(const std::string& title, const std::string& body, const std::string& script = "");

// A client's page: an index of the forms printed, each form's outcome and
// page images (loaded as they come into view, each opening full size), the
// notepad (`notes`, one page of it; null when it has none), and printing
// every form or one to a printer of the menu, which starts at `printers`'
// first and says which cannot be reached. Each page image's box says it is
// being drawn until the image is there.
std::string clientPage(const ArchiveClient& client, const ClientView& view, const std::vector<PrinterChoice>& printers,
                       const std::string& token, const NotepadPage* notes);

// Asks to confirm printing the client to `device`: every form, or the
// module `module` only; `problem` says why the printer cannot be reached.
std::string confirmPage(const ArchiveClient& client, const std::string& device, const std::string& token,
                        const std::string& module = "", const std::string& problem = "");

std::string printedPage(const ArchiveClient& client, const std::string& device, const PrintResult& result);

std::string messagePage(const std::string& title, const std::string& message);

}  // namespace qz::serve
