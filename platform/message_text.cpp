/*
 * Finds control bytes or makes them visible; isControl() decides for both functions what counts as
 * one.
 */
#include "platform/message_text.h"

#include <cstdio>

namespace qz {

namespace {

bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

std::string escapedControls(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (!isControl(c)) {
      shown += byte;
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      char escape[8];
      // ESC (0x1B) becomes the four characters \x1B, which with the closing NUL take five of the
      // eight bytes.
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      shown += escape;
    }
  }
  return shown;
}

std::optional<ControlByte> firstControlByte(std::string_view text) {
  // Places count from 1: a tab right after "AB" is at index 2 and gives place 3.
  for (std::size_t i = 0; i < text.size(); ++i)
    if (isControl(static_cast<unsigned char>(text[i])))
      return ControlByte{i + 1, static_cast<unsigned char>(text[i])};
  return std::nullopt;
}

}  // namespace qz
