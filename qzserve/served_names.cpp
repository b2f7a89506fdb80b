/*
 * Decides whether a Host, Origin or Referer names the server itself. The constructor turns the
 * loopback names, a single listening address and the given names into one list of Hosts.
 * hostAllowed normalises a Host and looks for an exact match there; isOwnOrigin and isOwnPage
 * first demand the server's scheme, then pass the host part to hostAllowed.
 */
#include "qzserve/served_names.h"

#include <arpa/inet.h>

#include <algorithm>

namespace qz::serve {
namespace {

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// A Host without a trailing dot on its name: "a.example.:8089" is "a.example:8089".
std::string withoutTrailingDot(std::string host) {
  if (host.starts_with("[")) return host;  // an IPv6 address has no dot to lose
  const std::size_t end = std::min(host.find(':'), host.size());
  if (end > 0 && host[end - 1] == '.') host.erase(end - 1, 1);
  return host;
}

bool isAnyAddress(const std::string& host) { return host.empty() || host == "0.0.0.0" || host == "::"; }

}  // namespace

bool isLoopbackHost(const std::string& host) {
  if (lower(host) == "localhost" || host == "::1" || host == "[::1]") return true;
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

std::string hostOfName(const std::string& name) {
  std::string host = lower(name);
  // The name must come without a port, as a colon is read as IPv6: ::1 becomes [::1].
  if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
  if (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}

ServedNames::ServedNames(const std::string& listenHost, int port, bool tls, const std::vector<std::string>& names)
    : scheme_(tls ? "https" : "http") {
  std::vector<std::string> all = {"127.0.0.1", "localhost", "::1"};
  if (!isAnyAddress(listenHost)) all.push_back(listenHost);
  all.insert(all.end(), names.begin(), names.end());
  const bool ownPort = port == (tls ? 443 : 80);
  for (const std::string& name : all) {
    const std::string host = hostOfName(name);
    // Port 8089 gives a.example:8089 alone; port 443 with TLS also gives a.example, since browsers
    // leave out a scheme's own port.
    for (std::string served : {host + ":" + std::to_string(port), ownPort ? host : std::string()})
      if (!served.empty() && std::find(hosts_.begin(), hosts_.end(), served) == hosts_.end())
        hosts_.push_back(served);
  }
}

bool ServedNames::hostAllowed(const std::string& host) const {
  const std::string named = withoutTrailingDot(lower(host));
  return std::find(hosts_.begin(), hosts_.end(), named) != hosts_.end();
}

bool ServedNames::isOwnOrigin(const std::string& origin) const {
  const std::string lead = scheme_ + "://";
  // All that follows "://" must be a Host, so an Origin of "null" or one with a path fails.
  return origin.starts_with(lead) && hostAllowed(origin.substr(lead.size()));
}

bool ServedNames::isOwnPage(const std::string& referer) const {
  const std::string lead = scheme_ + "://";
  if (!referer.starts_with(lead)) return false;
  // The slash ends the host, and a Referer without one is refused.
  const std::size_t slash = referer.find('/', lead.size());
  return slash != std::string::npos && hostAllowed(referer.substr(lead.size(), slash - lead.size()));
}

}  // namespace qz::serve
