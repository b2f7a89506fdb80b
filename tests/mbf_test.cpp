/*
 * Checks the conversion between native doubles and MBF numbers of eight and four bytes. Tables pin
 * exact bytes for the edge cases, and seeded random round trips cover the range between them. The
 * bytes run from the lowest mantissa byte to the exponent, where 0x81 stands for 2^0 and 0 for the
 * value zero; the sign is the top bit of the byte before it. The eight-byte form has three more
 * fraction bits than a native double, so it rounds when decoded, while the four-byte form has
 * fewer and rounds when encoded.
 */
#include "frame/mbf.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace qz {
namespace {

using Double8 = std::array<std::uint8_t, 8>;
using Single4 = std::array<std::uint8_t, 4>;

double pow2(int exponent) { return std::ldexp(1.0, exponent); }

TEST(MbfDecode, DoubleCases) {
  struct Case {
    Double8 bytes;
    double expected;
    const char* what;
  };
  // For 12, exponent 0x84 gives 2^3 and 0x40 adds a half to the hidden 1: 1.5 * 8. In the rounding
  // cases one native unit is 8 in the lowest byte. So 0x0C is 1.5 units and goes up to 2, while
  // 0x14 is 2.5 units and goes down to 2, both even.
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0x40, 0x84}, 12.0, "12"},
      {{0, 0, 0, 0, 0, 0, 0xC0, 0x84}, -12.0, "sign bit"},
      {{0, 0, 0, 0, 0, 0, 0x00, 0x81}, 1.0, "hidden top bit"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 0.0, "exponent 0, mantissa ignored"},
      {{0x01, 0, 0, 0, 0, 0, 0, 0x00}, 0.0, "exponent 0, low bit set"},
      // 1 + f / 2^55 with f's three lowest bits rounded off.
      {{0x03, 0, 0, 0, 0, 0, 0, 0x81}, 1.0, "below half: down"},
      {{0x05, 0, 0, 0, 0, 0, 0, 0x81}, 1.0 + pow2(-52), "above half: up"},
      {{0x04, 0, 0, 0, 0, 0, 0, 0x81}, 1.0, "tie, even kept"},
      {{0x0C, 0, 0, 0, 0, 0, 0, 0x81}, 1.0 + pow2(-51), "tie, odd rounds up to even"},
      {{0x14, 0, 0, 0, 0, 0, 0, 0x81}, 1.0 + pow2(-51), "tie, even kept (2 ulp)"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x81}, 2.0, "carry into the exponent"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x81}, -2.0, "negative carry"},
      {{0, 0, 0, 0, 0, 0, 0x00, 0x01}, pow2(-128), "smallest exponent"},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF}, pow2(127), "largest rounds to 2^127"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeMbfDouble(c.bytes.data()), c.expected) << c.what;
}

TEST(MbfDecode, SingleCases) {
  struct Case {
    Single4 bytes;
    double expected;
    const char* what;
  };
  const Case cases[] = {
      {{0, 0, 0x7C, 0x86}, 63.0, "63"},
      {{0, 0, 0xFC, 0x86}, -63.0, "sign bit"},
      {{0x01, 0, 0, 0x81}, 1.0 + pow2(-23), "lowest mantissa bit"},
      {{0xFF, 0xFF, 0xFF, 0x00}, 0.0, "exponent 0, mantissa ignored"},
      {{0xFF, 0xFF, 0x7F, 0xFF}, pow2(127) - pow2(103), "largest"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeMbfSingle(c.bytes.data()), c.expected) << c.what;
}

TEST(MbfEncode, DoubleCases) {
  struct Case {
    double value;
    Double8 expected;
  };
  const Case cases[] = {
      {12.0, {0, 0, 0, 0, 0, 0, 0x40, 0x84}},
      {-12.0, {0, 0, 0, 0, 0, 0, 0xC0, 0x84}},
      {0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {-0.0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {1.0 + pow2(-52), {0x08, 0, 0, 0, 0, 0, 0, 0x81}},
      {pow2(-128), {0, 0, 0, 0, 0, 0, 0, 0x01}},
      {pow2(-129), {0, 0, 0, 0, 0, 0, 0, 0}},  // too small: 0
      {std::numeric_limits<double>::denorm_min(), {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Double8 bytes;
    // The filler shows up in the comparison if the encoder leaves a byte unwritten, which matters
    // most where the expected bytes are zeros.
    bytes.fill(0xAA);
    ASSERT_TRUE(encodeMbfDouble(c.value, bytes.data())) << c.value;
    EXPECT_EQ(bytes, c.expected) << c.value;
  }
}

TEST(MbfEncode, SingleRoundsTiesToEven) {
  struct Case {
    double value;
    Single4 expected;
    const char* what;
  };
  // The last fraction bit is worth 2^-23, so 2^-24 is a tie and 3 * 2^-24 is 1.5 units, rounded to
  // 2. The value just under 2^-128 rounds up to it and is kept, so the lower limit has to be
  // tested after rounding.
  const Case cases[] = {
      {63.0, {0, 0, 0x7C, 0x86}, "63"},
      {-63.0, {0, 0, 0xFC, 0x86}, "-63"},
      {1.0 + pow2(-24), {0, 0, 0, 0x81}, "tie, even kept"},
      {1.0 + 3 * pow2(-24), {0x02, 0, 0, 0x81}, "tie, odd rounds up to even"},
      {1.0 + pow2(-24) + pow2(-50), {0x01, 0, 0, 0x81}, "just above the tie"},
      {2.0 - pow2(-25), {0, 0, 0, 0x82}, "carry into the exponent"},
      {pow2(-128) * (1 - pow2(-25)), {0, 0, 0, 0x01}, "rounds up into the range"},
      {pow2(-129), {0, 0, 0, 0}, "too small: 0"},
  };
  for (const Case& c : cases) {
    Single4 bytes;
    bytes.fill(0xAA);
    ASSERT_TRUE(encodeMbfSingle(c.value, bytes.data())) << c.what;
    EXPECT_EQ(bytes, c.expected) << c.what;
  }
}

TEST(MbfEncode, RefusesValuesItCannotHoldAndWritesNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double value : {inf, -inf, std::numeric_limits<double>::quiet_NaN(), pow2(127),
                       -pow2(127), 1e300}) {
    Double8 bytes, untouched;
    bytes.fill(0xAA);
    untouched.fill(0xAA);
    EXPECT_FALSE(encodeMbfDouble(value, bytes.data())) << value;
    EXPECT_EQ(bytes, untouched);
  }
  // The single's rounding can carry a value below 2^127 out of the range.
  for (double value : {pow2(127), pow2(127) - pow2(102), inf}) {
    Single4 bytes, untouched;
    bytes.fill(0xAA);
    untouched.fill(0xAA);
    EXPECT_FALSE(encodeMbfSingle(value, bytes.data())) << value;
    EXPECT_EQ(bytes, untouched);
  }
}

// A random double of MBF range: 52 random fraction bits, any exponent.
double randomDoubleInRange(std::mt19937_64& random) {
  // Dropping 12 of the 64 random bits leaves 52, which a double holds exactly; the result lies in
  // 1 up to but not including 2.
  const double fraction = 1.0 + std::ldexp(static_cast<double>(random() >> 12), -52);
  const int exponent = static_cast<int>(random() % 255) - 128;  // -128 .. 126
  const double value = std::ldexp(fraction, exponent);
  return (random() & 1) != 0 ? -value : value;
}

TEST(MbfRoundTrip, EveryDoubleInRangeSurvivesEncoding) {
  // A fixed seed repeats the same values in each run, so a failure can be reproduced.
  std::mt19937_64 random(1989);
  std::vector<double> values = {pow2(-128), std::nextafter(pow2(127), 0.0), 0.01, -1234567.89};
  for (int i = 0; i < 100000; ++i) values.push_back(randomDoubleInRange(random));
  for (double value : values) {
    Double8 bytes;
    ASSERT_TRUE(encodeMbfDouble(value, bytes.data())) << value;
    ASSERT_EQ(decodeMbfDouble(bytes.data()), value);
  }
}

TEST(MbfRoundTrip, EverySingleSurvivesDecoding) {
  // A single's 24 bits fit the native double, so no stored single is altered
  // by a decode and re-encode.
  std::mt19937_64 random(437);
  for (int i = 0; i < 100000; ++i) {
    Single4 bytes;
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    // Exponent 0 decodes to 0 whatever the mantissa holds and is encoded again as four zero bytes,
    // so such patterns need not come back unchanged.
    if (bytes[3] == 0) continue;
    Single4 again;
    ASSERT_TRUE(encodeMbfSingle(decodeMbfSingle(bytes.data()), again.data()));
    ASSERT_EQ(again, bytes);
  }
}

}  // namespace
}  // namespace qz
