#include "frame/digit_field.h"

#include <climits>

namespace qz {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int readDigitField(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';

  // The magnitude saturates one past INT_MAX, enough for either end of the range.
  constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  bool anyDigit = false;
  for (; pos < text.size() && isDigit(text[pos]); ++pos) {
    anyDigit = true;
    if (magnitude < kLimit) magnitude = magnitude * 10 + (text[pos] - '0');
  }
  // Rounding works on the decimal text itself, so that "2.4999999999999999999"
  // stays 2, which a detour through double would make 3: the first decimal
  // alone tells a fraction of at least a half.
  if (pos < text.size() && text[pos] == '.' && pos + 1 < text.size() && isDigit(text[pos + 1])) {
    anyDigit = true;
    if (text[pos + 1] >= '5') ++magnitude;
  }
  if (!anyDigit) return 0;
  if (magnitude > kLimit) magnitude = kLimit;
  const long long value = negative ? -magnitude : magnitude;
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::string writeDigitField(long value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() > width) return {};
  text.resize(width, ' ');
  return text;
}

}  // namespace qz
