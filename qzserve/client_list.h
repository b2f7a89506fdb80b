// The archive's list as pages: which clients a query finds, in the order of
// one column either way, and the page of them asked for.
//
// A ListIndex belongs to one listing: it makes each client's search keys
// once, and each column's order the first time it is asked for (kept while
// the listing is; a few vectors of indexes). A page is the matching
// clients' slice, never a page of the whole archive. Safe from many threads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "qzserve/archive_listing.h"
#include "qzserve/client_search.h"

namespace qz::serve {

enum class Column { base, names, number, forms, notepad, changed, files };
inline constexpr std::size_t kColumns = 7;
inline constexpr std::size_t kDefaultPageSize = 50;
inline constexpr std::size_t kPageSizes[] = {25, 50, 100, 200};

// A column by its name in an address ("base", "name", "number", "forms",
// "notepad", "changed", "files"); the base for any other.
Column columnNamed(const std::string& name);
const char* nameOf(Column column);

struct ListRequest {
  std::string query;
  Column sort = Column::base;
  bool descending = false;
  std::size_t page = 1;  // from 1
  std::size_t size = kDefaultPageSize;
};

// From an address's values: q, sort, dir ("asc", "desc"; the newest first
// when the last change is sorted without one), page, size (one of
// kPageSizes, else the default).
ListRequest listRequestOf(const std::string& query, const std::string& sort, const std::string& dir,
                          const std::string& page, const std::string& size);

struct ListPage {
  std::vector<const ArchiveClient*> rows;  // valid while the index is
  std::size_t matching = 0;  // clients the query finds
  std::size_t total = 0;     // clients in the archive
  std::size_t first = 0;     // the first row's place among the matching, from 0
  std::size_t page = 1, pages = 1;
};

class ListIndex {
 public:
  explicit ListIndex(std::shared_ptr<const Listing> listing);
  const std::shared_ptr<const Listing>& listing() const { return listing_; }
  // The page asked for; one past the last is the last.
  ListPage page(const ListRequest& request) const;

 private:
  const std::vector<std::uint32_t>& order(Column column) const;

  std::shared_ptr<const Listing> listing_;
  std::vector<SearchKeys> keys_;  // beside listing_->clients
  mutable std::mutex mutex_;
  mutable std::array<std::vector<std::uint32_t>, kColumns> orders_;  // ascending; empty until asked for
};

}  // namespace qz::serve
