#include "platform/cp437.h"

#include <array>
#include <cstdint>

namespace qz {
namespace {

// Code points of bytes 0x80-0xFF, the standard IBM437 table.
constexpr std::array<char32_t, 128> kHighHalf = {
    // 0x80
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 0x90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // 0xA0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // 0xB0
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // 0xC0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // 0xD0
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // 0xE0
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // 0xF0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

void appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Every character of the table lies in the Basic Multilingual Plane.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one well-formed UTF-8 character at text[pos] and advances pos;
// nullopt for a malformed, overlong, surrogate or out-of-range sequence.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<std::uint8_t>(text[pos]);
  std::size_t length;
  char32_t c;
  char32_t smallest;  // below it the sequence is overlong
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - pos < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += length;
  return c;
}

// The byte of each code point up to the table's highest (U+25A0), built
// while compiling: 0 where code page 437 has none (no character of the
// high half is byte 0). Form texts are converted at every module start,
// so the lookup is one index, not a search.
constexpr char32_t kHighestCodePoint = 0x25A0;
constexpr auto kByteOf = [] {
  std::array<std::uint8_t, kHighestCodePoint + 1> bytes{};
  for (std::size_t i = 0; i < kHighHalf.size(); ++i)
    bytes[kHighHalf[i]] = static_cast<std::uint8_t>(0x80 + i);
  return bytes;
}();

std::optional<char> cp437Byte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c > kHighestCodePoint || kByteOf[c] == 0) return std::nullopt;
  return static_cast<char>(kByteOf[c]);
}

}  // namespace

std::string cp437ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    const auto byte = static_cast<std::uint8_t>(ch);
    appendUtf8(byte < 0x80 ? char32_t{byte} : kHighHalf[byte - 0x80], out);
  }
  return out;
}

std::optional<std::string> utf8ToCp437(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    if (static_cast<std::uint8_t>(utf8[pos]) < 0x80) {  // ASCII is itself, a run at a time
      std::size_t end = pos + 1;
      while (end < utf8.size() && static_cast<std::uint8_t>(utf8[end]) < 0x80) ++end;
      out.append(utf8, pos, end - pos);
      pos = end;
      continue;
    }
    const std::optional<char32_t> c = nextCodePoint(utf8, pos);
    if (!c) return std::nullopt;
    const std::optional<char> byte = cp437Byte(*c);
    if (!byte) return std::nullopt;
    out += *byte;
  }
  return out;
}

}  // namespace qz
