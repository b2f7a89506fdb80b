#include "qzserve/request_guard.h"

#include <sys/random.h>


#include "qzserve/content_hash.h"
#include "errors/run_time_error.h"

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
    if (i + 2 >= raw.size()) return std::nullopt;
    const int high = hexValue(raw[i + 1]), low = hexValue(raw[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    part += static_cast<char>(high * 16 + low);
    i += 2;
  }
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
    const std::string_view raw = rest.substr(0, slash);
    std::optional<std::string> part = decodedPart(raw);
    if (!part) return std::nullopt;
    checked.parts.push_back(std::move(*part));
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
    if (rest.empty()) checked.trailingSlash = true;
  }
  return checked;
}

RequestGuard::RequestGuard(std::string host, int port, bool loopback) {
  if (loopback) {
    const std::string suffix = ":" + std::to_string(port);
    // An IPv6 address is written in brackets in a Host.
    const std::string named = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    for (const std::string& name : {named, std::string("localhost")}) {
      hosts_.push_back(name + suffix);
      if (port == 80) hosts_.push_back(name);
    }
  }
  secret_.resize(32);
  if (::getrandom(secret_.data(), secret_.size(), 0) != static_cast<ssize_t>(secret_.size()))
    throw RunTimeError(err::kIllegalFunctionCall, "cannot draw the server's secret");
}

bool RequestGuard::hostAllowed(const std::string& host) const {
  if (hosts_.empty()) return !host.empty();
  for (const std::string& name : hosts_)
    if (host == name) return true;
  return false;
}

bool RequestGuard::sameOrigin(const std::string& host, const std::string& origin, const std::string& referer) const {
  if (!hostAllowed(host)) return false;
  const std::string own = "http://" + host;
  if (!origin.empty()) return origin == own;
  return referer.starts_with(own + "/");
}

std::string RequestGuard::tokenFor(const std::string& base) const { return hashOf(secret_ + '\0' + base); }

bool RequestGuard::tokenMatches(const std::string& base, const std::string& token) const {
  const std::string expected = tokenFor(base);
  if (token.size() != expected.size()) return false;
  unsigned char differ = 0;  // every byte compared: the time says nothing
  for (std::size_t i = 0; i < token.size(); ++i)
    differ = static_cast<unsigned char>(differ | (token[i] ^ expected[i]));
  return differ == 0;
}

}  // namespace qz::serve
