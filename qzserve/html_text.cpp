/*
 * Turns plain text into forms that can be put into HTML or a URL path, one byte at a time.
 */
#include "qzserve/html_text.h"

namespace qz::serve {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // A single pass over the input, so the ampersand of an entity just written is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string urlPart(std::string_view part) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (char c : part) {
    // Unsigned, since a negative char would index before the digits; the byte 0xE9 gives "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += digits[byte >> 4];
      out += digits[byte & 15];
    }
  }
  return out;
}

// `below` is added as it stands, so its parts must already be escaped.
std::string clientUrl(std::string_view base, std::string_view below) {
  return "/clients/" + urlPart(base) + "/" + std::string(below);
}

}  // namespace qz::serve
