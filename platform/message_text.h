// Text from others (a client's name, a field's value, an argument, a key)
// quoted in a message for a terminal or a log: its control bytes are shown
// as escapes, so that what a client file or a description holds can neither
// drive the terminal (ESC) nor split or hide a message line (CR, LF).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qz {

// The text with each control byte (0x00-0x1F and 0x7F) as an escape: "\t",
// "\n", "\r", else "\xNN" ("A\x1B[2JB"); a backslash stays as it is, every
// other byte too (UTF-8 passes unchanged).
std::string escapedControls(std::string_view text);

// The first control byte of a text, by its place (from 1, in bytes) and
// value; nullopt when it has none.
struct ControlByte {
  std::size_t place;
  unsigned char value;
};
std::optional<ControlByte> firstControlByte(std::string_view text);

}  // namespace qz
