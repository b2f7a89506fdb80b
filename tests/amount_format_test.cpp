#include "frame/amount_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace qz {
namespace {

struct PatternCase {
  double value;
  const char* pattern;
  const char* expected;
};

void expectAll(std::initializer_list<PatternCase> cases) {
  for (const PatternCase& c : cases) {
    EXPECT_EQ(formatWithPattern(c.value, c.pattern), c.expected)
        << c.value << " with \"" << c.pattern << '"';
  }
}

TEST(FormatWithPattern, StandardPatternGroupsAndOverflows) {
  expectAll({
      {1234, "##,###,###", "     1,234"},
      {1234567.5, "##,###,###", " 1,234,568"},
      {12345678, "##,###,###", "12,345,678"},
      {123456789, "##,###,###", "%123,456,789"},
      {999, "##,###,###", "       999"},
      {999999.5, "##,###,###", " 1,000,000"},  // the carry adds a group
      {0.4, "##,###,###", "         0"},
      {-1234, "##,###,###", "     1,234"},  // no sign, ever
      // Overflow shows every digit, also of a number beyond 2^64.
      {std::ldexp(1.0, 70), "##,###,###", "%1,180,591,620,717,411,303,424"},
  });
}

TEST(FormatWithPattern, TextAroundTheFieldStays) {
  expectAll({
      {1234, "<########>", "<    1234>"},
      {12345678, "<########>", "<12345678>"},
      {0.3, "<########>", "<       0>"},
      {99999999.5, "<########>", "<%100000000>"},  // overflow decided after rounding
      {45, " #### Days", "   45 Days"},
      {123456, " #### Days", " %123456 Days"},
      {5, " ### yrs. ", "   5 yrs. "},  // the lone "." after "yrs" is text
      {65.5, " ### yrs. ", "  66 yrs. "},
  });
}

TEST(FormatWithPattern, DecimalsAndLeadingZero) {
  expectAll({
      {0.125, "###,###.##", "      0.13"},
      {1234.5, "###,###.##", "  1,234.50"},
      {123456.789, "###,###.##", "123,456.79"},
      {1234567, "###,###.##", "%1,234,567.00"},
      {0.999, "###,###.##", "      1.00"},
      {0.5, "   #.####", "   0.5000"},
      {1.23456, "   #.####", "   1.2346"},
      {0.00005, "   #.####", "   0.0001"},
      {0.00004, "   #.####", "   0.0000"},
      {9.99995, "   #.####", "   %10.0000"},
      {12.5, "  ###.## %", "   12.50 %"},
      {100, "  ###.## %", "  100.00 %"},
      {1000, "  ###.## %", "  %1000.00 %"},
      {5, "###.", "  5."},  // a point with no decimals after it is still printed
  });
}

TEST(FormatWithPattern, RoundsTheExactBinaryValueHalvesAwayFromZero) {
  expectAll({
      // Exact halves: a printf-style conversion would round these to even.
      {0.5, "###", "  1"},
      {2.5, "###", "  3"},
      {3.5, "###", "  4"},
      {0.125, "###,###.##", "      0.13"},
      {0.375, "###,###.##", "      0.38"},
      // Just below a half in binary, though the decimal text reads as one;
      // scaling by 100 first would make 0.015 exactly 1.5 and round it up.
      {0.015, "###,###.##", "      0.01"},
      {1.065, "  ###.## %", "    1.06 %"},
      // Adding 0.5 in floating point would round this up to 1.
      {0.49999999999999994, "###", "  0"},
      {0.7, "###", "  1"},
      {0.3, "###", "  0"},
      {999.5, "###", "%1000"},
      {1234, "###", "%1234"},  // no comma in the field, no grouping
      // The decisive digit lies deep in the expansion: a half plus the
      // smallest fraction a double of that size carries, and a tiny value.
      {2.5 + std::ldexp(1.0, -51), "###", "  3"},
      {0.5 - std::ldexp(1.0, -54), "###", "  0"},
      {1024.5 - std::ldexp(1.0, -42), "####", "1024"},
      {std::ldexp(1.0, -1074), "###,###.##", "      0.00"},
      {0.005 + std::ldexp(1.0, -60), "###,###.##", "      0.01"},
  });
}

TEST(FormatWithPattern, OddPatterns) {
  expectAll({
      // At most one "." in the field: the second one ends it.
      {1.5, "##.##.##", " 1.50.##"},
      // Without a "#" there is no room at all: the number overflows at the end.
      {5, "Days", "Days%5"},
  });
  EXPECT_EQ(formatWithPattern(std::numeric_limits<double>::infinity(), "###"), "%INF");
  EXPECT_EQ(formatWithPattern(std::numeric_limits<double>::quiet_NaN(), "###"), "%NAN");
}

TEST(FormatAmount, NarrowsToSingleFirst) {
  // 33554435 lies between the singles 33554432 and 33554436; 33554434 is the
  // tie and goes to the even mantissa.
  EXPECT_EQ(formatAmount(33554435, kStandardPattern), "33,554,436");
  EXPECT_EQ(formatAmount(33554434, kStandardPattern), "33,554,432");
  EXPECT_EQ(formatAmount(123456789, kStandardPattern), "%123,456,792");
  // The single nearest 1.065 is just above it and rounds up.
  EXPECT_EQ(formatAmount(1.065, "  ###.## %"), "    1.07 %");
}

TEST(FormatAmount, DoubleVariantKeepsEveryDigit) {
  EXPECT_EQ(formatAmount(33554435, kStandardPattern, kNegativePattern, false), "33,554,435");
  EXPECT_EQ(formatAmount(123456789, kStandardPattern, kNegativePattern, false), "%123,456,789");
  EXPECT_EQ(formatAmount(1.065, "  ###.## %", kNegativePattern, false), "    1.06 %");
  EXPECT_EQ(formatAmount(1e-50, kStandardPattern, kNegativePattern, false), "         0");
}

TEST(FormatAmount, ZeroPrintsUnderscoresAsLongAsThePattern) {
  EXPECT_EQ(formatAmount(0, kStandardPattern), "__________");
  EXPECT_EQ(formatAmount(0, " #### Days"), "__________");
  EXPECT_EQ(formatAmount(0, "###"), "___");
  EXPECT_EQ(formatAmount(-0.0, "  ###.## %"), "__________");
  // Too small for a single: 0 after narrowing.
  EXPECT_EQ(formatAmount(1e-50, kStandardPattern), "__________");
}

TEST(FormatAmount, NegativeUsesTheNegativePatternWhateverTheAmountPattern) {
  EXPECT_EQ(formatAmount(-1234, kStandardPattern), "<    1234>");
  EXPECT_EQ(formatAmount(-1234, "###"), "<    1234>");
  EXPECT_EQ(formatAmount(-0.3, kStandardPattern), "<       0>");
  EXPECT_EQ(formatAmount(-5, "###", " ### yrs. "), "   5 yrs. ");
}

TEST(FormatAmount, NarrowingBeyondTheSingleRangeIsInfinite) {
  // From FLT_MAX plus half a unit on, the nearest single is infinite.
  const double threshold = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  EXPECT_EQ(formatAmount(threshold, kStandardPattern), "%INF");
  EXPECT_EQ(formatAmount(-threshold, kStandardPattern), "<%INF>");
  EXPECT_EQ(formatAmount(std::nextafter(threshold, 0.0), kStandardPattern),
            formatAmount(FLT_MAX, kStandardPattern, kNegativePattern, false));
  EXPECT_EQ(formatAmount(std::numeric_limits<double>::quiet_NaN(), "###"), "%NAN");
}

}  // namespace
}  // namespace qz
