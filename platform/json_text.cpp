/*
 * Walks the text once, byte by byte, keeping only the bracket depth and whether it stands inside a
 * string, and stops at the first bracket that goes too deep.
 */
#include "platform/json_text.h"

namespace qz {

std::optional<std::string> jsonNestingProblem(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character is not a quote
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[[" fails at i = 2 and is reported as byte 3.
      if (++depth > maxDepth)
        return "nests more than " + std::to_string(maxDepth) + " levels deep, at byte " +
               std::to_string(i + 1);
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

}  // namespace qz
