/*
 * Picks the known name closest to a mistyped one by edit distance. didYouMean words the result of
 * nearestName, which scores each candidate with editDistance and drops those beyond a limit set by
 * the given name's length.
 */
#include "description/nearest_name.h"

#include <algorithm>
#include <vector>

namespace qz {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t editDistance(std::string_view a, std::string_view b) {
  // One row of the table at a time: row[j] is the distance from a's first
  // i characters to b's first j.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Keeps the previous row's value one column back, which the writes to row would otherwise
    // destroy.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t replace = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, replace});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::optional<std::string> nearestName(std::string_view given,
                                       std::span<const std::string> candidates) {
  // Four characters allow 1 edit, five to eight allow 2, nine allow 3.
  const std::size_t allowed = given.size() <= 4 ? 1 : std::max<std::size_t>(2, given.size() / 3);
  std::optional<std::string> best;
  // One past the limit, so the strict comparison below admits a distance equal to it and keeps the
  // earlier of two ties.
  std::size_t bestDistance = allowed + 1;
  for (const std::string& candidate : candidates) {
    const std::size_t distance = editDistance(given, candidate);
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::string didYouMean(std::string_view given, std::span<const std::string> candidates) {
  const std::optional<std::string> nearest = nearestName(given, candidates);
  return nearest ? "; did you mean " + *nearest + "?" : std::string();
}

}  // namespace qz
