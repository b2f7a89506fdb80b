/*
 * Checks that numbers survive the way between integers and fixed-width digit text. The reader
 * takes the number a text starts with, rounding and saturating it, and the writer fills a field to
 * its exact width or gives an empty string. The last test joins both directions over a range of
 * widths.
 */
#include "frame/digit_field.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace qz {
namespace {

TEST(ReadDigitField, ReadsTheNumberTheTextStartsWith) {
  struct Case {
    std::string text;
    int expected;
  };
  // Reading stops at the first character that cannot continue the number, so "1E3" is 1 and not
  // 1000. A blank after the sign ends it too, so " - 5" gives 0.
  const Case cases[] = {
      {"7  ", 7},      {"  12", 12},   {"007", 7},      {"+3 ", 3},    {"  -7", -7},
      {"12AB", 12},    {"1 2", 1},     {"1E3", 1},      {"7.", 7},     {"ABC", 0},
      {"", 0},         {"   ", 0},     {"-", 0},        {" - 5", 0},   {".", 0},
      {std::string(3, '\0'), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(readDigitField(c.text), c.expected) << '"' << c.text << '"';
}

TEST(ReadDigitField, RoundsHalvesAwayFromZero) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"7.6", 8},   {"7.4", 7},   {"2.5", 3},   {"-2.5", -3}, {"-7.4", -7},
      {"0.5", 1},   {".5", 1},    {"-0.4", 0},  {"9.5 ", 10},
      // Read as decimal text, not through a double that would make it 2.5.
      {"2.4999999999999999999", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(readDigitField(c.text), c.expected) << c.text;
}

TEST(ReadDigitField, SaturatesAtTheIntRange) {
  EXPECT_EQ(readDigitField("2147483647"), INT_MAX);
  // The half would round up past INT_MAX, so the limit must hold after rounding as well.
  EXPECT_EQ(readDigitField("2147483647.5"), INT_MAX);
  EXPECT_EQ(readDigitField("99999999999999999999999"), INT_MAX);
  EXPECT_EQ(readDigitField("-2147483648"), INT_MIN);
  EXPECT_EQ(readDigitField("-2147483648.5"), INT_MIN);
  EXPECT_EQ(readDigitField("-99999999999999999999999"), INT_MIN);
}

TEST(WriteDigitField, LeftAlignsOrGivesNothingWhenTooWide) {
  EXPECT_EQ(writeDigitField(12, 3), "12 ");
  EXPECT_EQ(writeDigitField(0, 3), "0  ");
  EXPECT_EQ(writeDigitField(999, 3), "999");
  EXPECT_EQ(writeDigitField(1000, 3), "");
  EXPECT_EQ(writeDigitField(-5, 3), "-5 ");
  EXPECT_EQ(writeDigitField(-100, 3), "");
  EXPECT_EQ(writeDigitField(5, 0), "");
}

TEST(DigitField, WrittenFieldsReadBack) {
  for (long value : {0L, 1L, 9L, 10L, 99L, 100L, 512L, -1L, -42L, 65535L, 2147483647L,
                     -2147483648L}) {
    for (std::size_t width = 1; width <= 12; ++width) {
      const std::string field = writeDigitField(value, width);
      // An empty field means the width cannot hold the number, as with 512 in width 2, so nothing
      // can be read back.
      if (field.empty()) continue;
      EXPECT_EQ(field.size(), width);
      EXPECT_EQ(readDigitField(field), value) << '"' << field << '"';
    }
  }
}

}  // namespace
}  // namespace qz
