/*
 * Turns an address's values into a ListRequest, and a request into one page of the archive's
 * clients. ListIndex makes the search keys up front, each at its client's own index, and sorts
 * those indexes by a column when that column is first asked for. page() walks the order forwards
 * or backwards, keeps what the query matches and slices it. After construction only the sorted
 * orders change, and they are filled under the mutex.
 */
#include "qzserve/client_list.h"

#include <algorithm>
#include <charconv>
#include <numeric>
#include <tuple>

namespace qz::serve {
namespace {

// In the order of the Column enumerators, since a name's place here is cast to a Column and back.
constexpr const char* kColumnNames[kColumns] = {"base", "name", "number", "forms", "notepad", "changed", "files"};
constexpr std::size_t kMostPages = 1'000'000;

// The whole text must be a positive number that fits: "12a", "0", "-3", an empty text and an
// overflow all give `otherwise`.
std::size_t numberOr(const std::string& text, std::size_t otherwise) {
  std::size_t value = 0;
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc() && end == text.data() + text.size() && value > 0 ? value : otherwise;
}

// The files' state as the last column shows it: usable, a warning, a
// description only, damaged.
int stateRank(const ArchiveClient& client) {
  // Damage outranks missing client files, and a warning counts only when neither holds.
  if (!client.damage.empty()) return 3;
  if (!client.hasClientFiles()) return 2;
  return client.warning.empty() ? 0 : 1;
}

}  // namespace

Column columnNamed(const std::string& name) {
  for (std::size_t i = 0; i < kColumns; ++i)
    if (name == kColumnNames[i]) return static_cast<Column>(i);
  return Column::base;
}

const char* nameOf(Column column) { return kColumnNames[static_cast<std::size_t>(column)]; }

ListRequest listRequestOf(const std::string& query, const std::string& sort, const std::string& dir,
                          const std::string& page, const std::string& size) {
  ListRequest request;
  request.query = query;
  request.sort = columnNamed(sort);
  request.descending = dir == "desc" || (dir != "asc" && request.sort == Column::changed);
  request.page = std::min(numberOr(page, 1), kMostPages);
  const std::size_t asked = numberOr(size, kDefaultPageSize);
  // Any other size leaves the default, so page() never divides by a zero that came from an
  // address.
  if (std::find(std::begin(kPageSizes), std::end(kPageSizes), asked) != std::end(kPageSizes)) request.size = asked;
  return request;
}

ListIndex::ListIndex(std::shared_ptr<const Listing> listing) : listing_(std::move(listing)) {
  keys_.reserve(listing_->clients.size());
  for (const ArchiveClient& client : listing_->clients) keys_.push_back(searchKeysOf(client));
}

const std::vector<std::uint32_t>& ListIndex::order(Column column) const {
  std::lock_guard lock(mutex_);
  std::vector<std::uint32_t>& order = orders_[static_cast<std::size_t>(column)];
  // A filled order is never written again, so the reference can be read after the lock is
  // released. A second request for the same new column waits, then finds it filled.
  if (!order.empty() || listing_->clients.empty()) return order;
  order.resize(listing_->clients.size());
  std::iota(order.begin(), order.end(), 0u);
  const auto& clients = listing_->clients;
  // Each compares by its column, an empty one after every filled one, then
  // by the base (the listing's own order, so the index).
  auto by = [&](auto key) {
    // Stability keeps equal keys in base order. The string keys are tuples of references, so
    // comparing copies no text.
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return key(a) < key(b); });
  };
  switch (column) {
    case Column::base: break;
    case Column::names:
      by([&](std::uint32_t i) { return std::tuple<bool, const std::string&>(keys_[i].lastNameFirst.empty(), keys_[i].lastNameFirst); });
      break;
    case Column::number:
      by([&](std::uint32_t i) { return std::tuple<bool, const std::string&>(clients[i].number.empty(), clients[i].number); });
      break;
    case Column::forms:
      by([&](std::uint32_t i) {
        return std::tuple<bool, const std::vector<std::string>&>(clients[i].forms.empty(), clients[i].forms);
      });
      break;
    // False sorts before true, so clients with a notepad come first.
    case Column::notepad: by([&](std::uint32_t i) { return !clients[i].hasNotepad; }); break;
    case Column::changed: by([&](std::uint32_t i) { return clients[i].changed; }); break;
    case Column::files:
      by([&](std::uint32_t i) {
        return std::tuple<int, const std::string&, const std::string&>(stateRank(clients[i]), clients[i].damage,
                                                                        clients[i].warning);
      });
      break;
  }
  return order;
}

ListPage ListIndex::page(const ListRequest& request) const {
  ListPage page;
  const auto& clients = listing_->clients;
  page.total = clients.size();
  const std::vector<std::uint32_t>& ordered = order(request.sort);
  auto at = [&](std::size_t i) {
    const std::size_t place = request.descending ? ordered.size() - 1 - i : i;
    return ordered.empty() ? static_cast<std::uint32_t>(place) : ordered[place];
  };
  std::vector<std::uint32_t> found;
  const ClientQuery query(request.query);
  // An empty query collects nothing; the page's rows are read straight from the order below.
  if (query.empty()) {
    page.matching = clients.size();
  } else {
    for (std::size_t i = 0; i < clients.size(); ++i)
      if (query.matches(keys_[at(i)])) found.push_back(at(i));
    page.matching = found.size();
  }
  // Rounds up: 101 matches at 50 a page give (101 + 49) / 50 = 3 pages, the third starting at 100
  // with one row. No match still counts as one page, which keeps page.page - 1 from wrapping below
  // zero.
  page.pages = std::max<std::size_t>(1, (page.matching + request.size - 1) / request.size);
  page.page = std::min(request.page, page.pages);
  page.first = (page.page - 1) * request.size;
  const std::size_t end = std::min(page.matching, page.first + request.size);
  for (std::size_t i = page.first; i < end; ++i) page.rows.push_back(&clients[query.empty() ? at(i) : found[i]]);
  return page;
}

}  // namespace qz::serve
