// The archive's list as an HTML page: the search box, the count of the
// clients that match and the page's place, one page of rows, next and
// previous. Every column's heading sorts by it, either way. The search
// works as a plain form without JavaScript; with it, the list narrows as
// one types, the page fetching the server's first page of results and
// putting its #results in place of its own.
#pragma once

#include <cstddef>
#include <string>

#include "qzserve/client_list.h"

namespace qz::serve {

// While the archive is first read: how far it is. The page then lists the
// clients by base name only, from what is read so far.
struct FirstReading {
  std::size_t read = 0, of = 0;
};

std::string archivePage(const ListPage& page, const ListRequest& request, const std::string& folder,
                        const FirstReading* reading = nullptr);

}  // namespace qz::serve
