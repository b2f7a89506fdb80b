// Code page 437 <-> UTF-8. Every byte 0x00-0x7F is the ASCII character of
// the same number (control characters included); 0x80-0xFF are the IBM PC
// graphics of the standard table ("│" is 0xB3).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qz {

// Each byte becomes its UTF-8 character; never fails.
std::string cp437ToUtf8(std::string_view bytes);

// Each character becomes its CP437 byte. Returns nullopt when the text is not
// well-formed UTF-8 or holds a character that has no CP437 byte.
std::optional<std::string> utf8ToCp437(std::string_view utf8);

}  // namespace qz
