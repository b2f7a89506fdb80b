// The amount pattern language and the text printAmount writes.
//
// A pattern's numeric field is its longest run of "#", "," and "." (at most
// one "."); other characters are printed unchanged around it. The "#" after
// the "." give the decimals; the number is rounded from its exact binary value
// to that many decimals, halves away from zero; a "," in the integer part of
// the field groups the digits by three; the result is right-aligned with
// blanks, with a single "0" before the point for values below 1. A number too
// wide for the field replaces it with "%" and the whole formatted number.
//
// A "." in the field is printed even with no "#" after it. A pattern without
// "#" has an empty field at its end, so the number follows it after "%". A
// value that is not finite has no digits and overflows as "%INF" or "%NAN".
#pragma once

#include <string>
#include <string_view>

namespace qz {

inline constexpr std::string_view kStandardPattern = "##,###,###";
inline constexpr std::string_view kNegativePattern = "<########>";

// `value` is formatted by its absolute value: patterns never print a sign.
std::string formatWithPattern(double value, std::string_view pattern);

// What printAmount prints for `value`: first narrowed to single precision
// (unless narrowToSingle is false, the double variant); 0 gives as many "_" as
// amountPattern is long; a positive value is formatted with amountPattern; a
// negative one by its absolute value with negativePattern. Narrowing rounds
// ties to even; beyond the single range it gives infinity; a NaN goes to
// amountPattern.
std::string formatAmount(double value, std::string_view amountPattern,
                         std::string_view negativePattern = kNegativePattern,
                         bool narrowToSingle = true);

}  // namespace qz
