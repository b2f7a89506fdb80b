// Numbers kept as digit texts in fixed-width fields.
#pragma once

#include <string>
#include <string_view>

namespace qz {

// The decimal number the text starts with (leading blanks allowed, an
// optional sign, digits with an optional fraction; anything else ends the
// number), rounded to a whole number, halves away from zero. Text that does
// not start with a number reads as 0: "7  " is 7, "7.6" is 8, "ABC" is 0.
// Blanks are spaces; ".5" is a number, "." is not. The rounding works on the
// decimal text, not on a double. The result saturates at the int range.
int readDigitField(std::string_view text);

// The text QZMAIN stores for a whole number in a field of `width`:
// left-aligned digits filled with blanks; empty when it does not fit.
std::string writeDigitField(long value, std::size_t width);

}  // namespace qz
