// What a request must be before the server acts on it.
//
// Its target: an absolute path ("/..."), whose parts are decoded from
// their %XX escapes one by one and each must be a plain name: no "." or
// "..", no empty part inside the path ("//"), no '/' or '\' or NUL or other
// control byte in a part, escaped or not, and no bad escape. No part of it
// ever becomes a path: a client is looked up by name in the listing.
//
// Its Host: one of the names the server answers to (served_names.h), on
// every address, so that a page of another site, whose name was made to
// lead here, cannot read the archive through the browser.
//
// A print: its Origin (else its Referer) is one of the server's own, its
// scheme and a name it serves (never taken from the request); the token
// it carries is the print tokens' to check (print_tokens.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qzserve/served_names.h"

namespace qz::serve {

struct Target {
  std::vector<std::string> parts;  // decoded, the path's parts between '/'
  bool trailingSlash = false;
};

// The checked path of a request target; nullopt when it is refused.
std::optional<Target> checkTarget(std::string_view target);

class RequestGuard {
 public:
  explicit RequestGuard(ServedNames names);

  bool hostAllowed(const std::string& host) const;
  // The Host allowed, and the Origin (or, without one, the Referer) the
  // server's own.
  bool sameOrigin(const std::string& host, const std::string& origin, const std::string& referer) const;

 private:
  ServedNames names_;
};

}  // namespace qz::serve
