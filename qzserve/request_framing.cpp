/*
 * Finds the end of the head in the bytes received so far, then reads its header lines for a body
 * length, and from both decides whether the request is incomplete, complete or refused. Nothing is
 * remembered between calls, so the bytes passed must start at the request's first byte each time.
 */
#include "qzserve/request_framing.h"

#include <charconv>
#include <string>

namespace qz::serve {
namespace {

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Lines are cut at '\n' and so still end in '\r'; left in place, it would make "12\r" fail the
// number test.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

}  // namespace

RequestFraming frameRequest(std::string_view received, std::size_t maxHead, std::size_t maxBody) {
  RequestFraming framing;
  // The head ends at its first line that is "\r\n" alone, as the HTTP
  // library reads it.
  const std::size_t end = received.find("\r\n\r\n");
  const std::size_t bodyStart = end == std::string_view::npos ? end : end + 4;
  // Until the blank line arrives the limit applies to everything received, and afterwards to the
  // head alone, so body bytes never count against it. With maxHead 8192, 8193 bytes without a
  // blank line get 431.
  if (bodyStart == std::string_view::npos ? received.size() > maxHead : bodyStart > maxHead)
    return {RequestFraming::State::refused, false, 431};
  if (bodyStart == std::string_view::npos) return framing;
  framing.headDone = true;
  // The head's lines after the request line: Content-Length and
  // Transfer-Encoding say whether a body follows.
  std::string_view head = received.substr(0, bodyStart);
  std::size_t length = 0;
  bool sized = false;
  // The search starts at the newline that ends the request line, so that line is never read as a
  // header. Each turn moves on to the next newline, and the loop ends when there is none.
  for (std::size_t at = head.find('\n'); at != std::string_view::npos && at + 1 < head.size();) {
    const std::size_t next = head.find('\n', at + 1);
    const std::string_view line = head.substr(at + 1, (next == std::string_view::npos ? head.size() : next) - at - 1);
    at = next;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string_view name = trimmed(line.substr(0, colon)), value = trimmed(line.substr(colon + 1));
    if (sameLetters(name, "transfer-encoding")) return {RequestFraming::State::refused, true, 411};
    if (sameLetters(name, "content-length")) {
      std::size_t given = 0;
      // For an unsigned type from_chars accepts no sign, so "+5" and "-5" fail. It stops quietly
      // at the first other character, as in "12x", which is why the end pointer is compared too.
      const auto parsed = std::from_chars(value.data(), value.data() + value.size(), given);
      if (parsed.ec == std::errc::result_out_of_range) return {RequestFraming::State::refused, true, 413};
      // Two lengths that differ leave the body's end unknown.
      if (parsed.ec != std::errc() || parsed.ptr != value.data() + value.size() || value.empty() ||
          (sized && given != length))
        return {RequestFraming::State::refused, true, 400};
      if (given > maxBody) return {RequestFraming::State::refused, true, 413};
      length = given;
      sized = true;
    }
  }
  // Without a length the request ends with its head. With a head of 100 bytes and a length of 20,
  // 119 bytes are incomplete and 120 complete; further bytes do not change that.
  if (!sized || received.size() >= bodyStart + length) framing.state = RequestFraming::State::complete;
  return framing;
}

}  // namespace qz::serve
