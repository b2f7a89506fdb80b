#include "frame/amount_format.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace qz {
namespace {

struct NumericField {
  std::size_t start = 0;
  std::size_t width = 0;
  bool hasPoint = false;
  std::size_t decimals = 0;
  bool grouped = false;
};

bool isFieldCharacter(char c) { return c == '#' || c == ',' || c == '.'; }

// The longest run of field characters holding at most one "." (the first
// such run on a tie). Only a run with a "#" is a field: a pattern without one
// gets an empty field at its end, which the number then overflows.
NumericField findField(std::string_view pattern) {
  NumericField field;
  field.start = pattern.size();
  for (std::size_t start = 0; start < pattern.size(); ++start) {
    std::size_t end = start;
    int points = 0;
    bool hasDigit = false;
    while (end < pattern.size() && isFieldCharacter(pattern[end])) {
      if (pattern[end] == '.' && ++points > 1) break;
      hasDigit = hasDigit || pattern[end] == '#';
      ++end;
    }
    if (hasDigit && end - start > field.width) field.start = start, field.width = end - start;
  }
  const std::string_view run = pattern.substr(field.start, field.width);
  const std::size_t point = run.find('.');
  field.hasPoint = point != std::string_view::npos;
  const std::string_view integerPart = run.substr(0, point);
  field.grouped = integerPart.find(',') != std::string_view::npos;
  if (field.hasPoint) {
    for (char c : run.substr(point + 1)) field.decimals += c == '#' ? 1 : 0;
  }
  return field;
}

// The digits of |value| rounded to `decimals` places, halves away from zero,
// from the exact binary value: glibc prints a double exactly when asked for
// as many places as it has binary places after the point (at most 1074), so
// the digit after the last kept one decides alone: 5 or more is at least a
// half.
std::size_t exactPlaces(double magnitude) {
  if (magnitude == 0.0) return 1;
  int exponent;
  double mantissa = std::frexp(magnitude, &exponent);  // magnitude = m * 2^exponent
  // The 53 mantissa bits, without the trailing zero ones, less those before
  // the point.
  long long bits = static_cast<long long>(std::ldexp(mantissa, 53));
  int significant = 53;
  while (significant > 0 && (bits & 1) == 0) {
    bits >>= 1;
    --significant;
  }
  const int places = significant - exponent;
  return places > 0 ? static_cast<std::size_t>(places) : 1;
}

std::string roundedDigits(double value, std::size_t decimals, std::size_t& integerDigits) {
  static constexpr std::size_t kMostPlaces = 1100;
  const double magnitude = std::fabs(value);
  // One place more than asked for, at least: the digit that decides.
  const std::size_t places = std::min(kMostPlaces, std::max(exactPlaces(magnitude), decimals + 1));
  char buffer[DBL_MAX_10_EXP + kMostPlaces + 8];
  const int length = std::snprintf(buffer, sizeof buffer, "%.*f",
                                   static_cast<int>(places), magnitude);
  const std::string_view exact(buffer, static_cast<std::size_t>(length));
  const std::size_t point = exact.find('.');
  std::string digits(exact.substr(0, point));
  integerDigits = digits.size();
  digits += exact.substr(point + 1, decimals);
  // Places beyond the exact expansion are zeros.
  if (decimals > places) digits.append(decimals - places, '0');
  if (decimals < places && exact[point + 1 + decimals] >= '5') {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
      ++integerDigits;
    } else {
      ++digits[i - 1];
    }
  }
  return digits;
}

// The number as the field shows it, before alignment.
std::string formatNumber(double value, const NumericField& field) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return "INF";
  std::size_t integerDigits;
  const std::string digits = roundedDigits(value, field.decimals, integerDigits);
  // A value that rounds below 1 keeps a single "0" before the point.
  std::size_t first = 0;
  while (first + 1 < integerDigits && digits[first] == '0') ++first;
  std::string text;
  for (std::size_t i = first; i < integerDigits; ++i) {
    if (field.grouped && i > first && (integerDigits - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  if (field.hasPoint) {
    text += '.';
    text.append(digits, integerDigits, std::string::npos);
  }
  return text;
}

// Round to nearest, ties to even, as the conversion does; a value beyond the
// single range becomes infinite instead of being undefined.
double nearestSingle(double value) {
  // Half a unit in the last place above FLT_MAX: from there on (the tie
  // included, FLT_MAX's mantissa being odd) the nearest single is infinite.
  static const double kOverflowThreshold = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  if (std::fabs(value) >= kOverflowThreshold) return std::copysign(HUGE_VAL, value);
  return static_cast<float>(value);
}

}  // namespace

std::string formatWithPattern(double value, std::string_view pattern) {
  const NumericField field = findField(pattern);
  const std::string number = formatNumber(value, field);
  std::string out(pattern.substr(0, field.start));
  if (number.size() > field.width || !std::isfinite(value)) {
    out += '%';
    out += number;
  } else {
    out.append(field.width - number.size(), ' ');
    out += number;
  }
  out += pattern.substr(field.start + field.width);
  return out;
}

std::string formatAmount(double value, std::string_view amountPattern,
                         std::string_view negativePattern, bool narrowToSingle) {
  if (narrowToSingle) value = nearestSingle(value);
  if (value == 0) return std::string(amountPattern.size(), '_');
  if (value < 0) return formatWithPattern(-value, negativePattern);
  return formatWithPattern(value, amountPattern);
}

}  // namespace qz
