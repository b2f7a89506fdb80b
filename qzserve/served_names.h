// The names the server answers to, and its own origins.
//
// A request's Host must be one of them, whatever address the server listens
// on: the loopback names (127.0.0.1, localhost, [::1]), the address it
// listens on when that is one address, the names its certificate holds and
// every name it was told with --name, each with the server's port (and
// alone when the port is the scheme's own, 80 or 443). A page of another
// site whose name was made to lead to this address (DNS rebinding) names
// its own host, and gets nothing. Names are compared without letter case
// and without a trailing dot.
//
// An origin is the server's scheme, "://" and one of those Hosts: what a
// browser sends in Origin for a form of the server's own pages.
//
// Made once at the start; read by every request's thread, never changed.
#pragma once

#include <string>
#include <vector>

namespace qz::serve {

class ServedNames {
 public:
  // `listenHost` as the server listens on it, `port` the port it took,
  // `tls` whether it speaks HTTPS, `names` the certificate's and --name's.
  ServedNames(const std::string& listenHost, int port, bool tls, const std::vector<std::string>& names);

  bool hostAllowed(const std::string& host) const;
  bool isOwnOrigin(const std::string& origin) const;
  // A Referer of one of the server's own pages.
  bool isOwnPage(const std::string& referer) const;
  const std::string& scheme() const { return scheme_; }

 private:
  std::string scheme_;
  std::vector<std::string> hosts_;  // lower case, as a Host names them
};

// Whether `host` (as --listen names it) is a loopback address or name.
bool isLoopbackHost(const std::string& host);
// `name` lower case, a trailing dot gone, an IPv6 address in brackets:
// as a Host header names it.
std::string hostOfName(const std::string& name);

}  // namespace qz::serve
