/*
 * Splits a request's path into decoded parts, giving up the whole target at the first bad one, and
 * separately judges Host, Origin and Referer against the names the server was set up with. The
 * path check is a free function without state; the header checks rest on the name list the guard
 * holds.
 */
#include "qzserve/request_guard.h"

#include <utility>


namespace qz::serve {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A part decoded, or nullopt when it is no plain name.
std::optional<std::string> decodedPart(std::string_view raw) {
  std::string part;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '%') {
      part += raw[i];
      continue;
    }
    // Both digits must lie within the part: "%41" passes with i + 2 = 2 and size 3, while "%4" is
    // refused.
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = hexValue(raw[i + 1]), low = hexValue(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    part += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Tested after decoding, so "%2e%2e" is refused just as ".." is.
  if (part.empty() || part == "." || part == "..") return std::nullopt;
  for (char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return std::nullopt;
  }
  return part;
}

}  // namespace

std::optional<Target> checkTarget(std::string_view target) {
  const std::string_view path = target.substr(0, target.find('?'));
  if (path.empty() || path[0] != '/') return std::nullopt;
  Target checked;
  std::string_view rest = path.substr(1);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    // Cut before decoding, so "a%2Fb" stays one part and is refused for its slash instead of
    // turning into two parts.
    const std::string_view raw = rest.substr(0, slash);
    std::optional<std::string> part = decodedPart(raw);
    if (!part) return std::nullopt;
    checked.parts.push_back(std::move(*part));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
    // "/a/" gives one part and sets the flag, "/a//" fails on its empty second part, and "/" gives
    // no parts and leaves the flag false.
    if (rest.empty()) checked.trailingSlash = true;
  }
  return checked;
}

RequestGuard::RequestGuard(ServedNames names) : names_(std::move(names)) {}

bool RequestGuard::hostAllowed(const std::string& host) const { return names_.hostAllowed(host); }

bool RequestGuard::sameOrigin(const std::string& host, const std::string& origin, const std::string& referer) const {
  if (!hostAllowed(host)) return false;
  // An Origin that is present decides alone; a good Referer does not make up for a foreign one.
  if (!origin.empty()) return names_.isOwnOrigin(origin);
  return names_.isOwnPage(referer);
}

}  // namespace qz::serve
