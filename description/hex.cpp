/*
 * Converts bytes to hexadecimal text and back, refusing text that does not pair up into whole
 * bytes.
 */
#include "description/hex.h"

#include "platform/message_text.h"
#include "errors/refusal.h"

namespace qz {

std::string toHex(std::span<const std::uint8_t> bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (std::uint8_t byte : bytes) {
    hex += digits[byte >> 4];
    // The high digit goes first: byte 127 gives "7f".
    hex += digits[byte & 15];
  }
  return hex;
}

RecordBytes fromHex(std::string_view hex, const std::string& where) {
  auto nibble = [&](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw Refusal(where + ": \"" + escapedControls(hex) + "\" is not hexadecimal");
  };
  // Checked before the loop, which reads hex[i + 1] after each hex[i].
  if (hex.size() % 2 != 0) throw Refusal(where + ": hexadecimal text of odd length");
  RecordBytes bytes;
  bytes.reserve(hex.size() / 2);
  // "7F" gives 7 * 16 + 15 = 127.
  for (std::size_t i = 0; i < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  return bytes;
}

}  // namespace qz
