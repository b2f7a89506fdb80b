#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace qz {
namespace {

std::string allBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  return bytes;
}

TEST(Cp437, EveryByteRoundTrips) {
  // Also proves the table is one-to-one: two bytes sharing a character could
  // not both come back.
  const std::string bytes = allBytes();
  EXPECT_EQ(utf8ToCp437(cp437ToUtf8(bytes)), bytes);
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(utf8ToCp437(cp437ToUtf8(one)), one) << "byte " << b;
  }
}

TEST(Cp437, LowHalfIsAsciiIncludingControls) {
  const std::string low = allBytes().substr(0, 128);
  EXPECT_EQ(cp437ToUtf8(low), low);
}

TEST(Cp437, HighHalfFollowsTheIbmTable) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x80, "\u00C7"}, {0x81, "\u00FC"}, {0x9B, "\u00A2"}, {0x9E, "\u20A7"}, {0x9F, "\u0192"},
      {0xA9, "\u2310"}, {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xCD, "\u2550"}, {0xDB, "\u2588"},
      {0xE0, "\u03B1"}, {0xE1, "\u00DF"}, {0xE6, "\u00B5"}, {0xF9, "\u2219"}, {0xFA, "\u00B7"},
      {0xFC, "\u207F"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8)
        << "byte " << int{c.byte};
  }
}

// The C library's converter is an independent copy of the same table.
TEST(Cp437, WholeTableAgreesWithTheSystemConverter) {
  iconv_t converter = iconv_open("UTF-8", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter";
  for (int b = 0; b < 256; ++b) {
    char in[1] = {static_cast<char>(b)};
    char out[8];
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft), static_cast<std::size_t>(-1));
    EXPECT_EQ(cp437ToUtf8(std::string(1, in[0])), std::string(out, outPtr)) << "byte " << b;
  }
  iconv_close(converter);
}

TEST(Cp437, BoxDrawingSetMapsToItsBytes) {
  EXPECT_EQ(utf8ToCp437("│├┤┬─┴┼┌└┐┘░▒▓"),
            "\xB3\xC3\xB4\xC2\xC4\xC1\xC5\xDA\xC0\xBF\xD9\xB0\xB1\xB2");
  EXPECT_EQ(utf8ToCp437("Total │ 12\x1b"), "Total \xB3 12\x1b");
}

TEST(Cp437, RejectsCharactersOutsideTheTable) {
  for (const char* text : {"\u20AC", "\u0100", "\u2503", "\U0001F600", "ok\u00C0"}) {
    EXPECT_EQ(utf8ToCp437(text), std::nullopt) << text;
  }
}

TEST(Cp437, RejectsMalformedUtf8) {
  const char* const cases[] = {
      "\x80",              // continuation without a lead
      "\xE2\x94",          // truncated three-byte sequence
      "\xE2\x94" "A",      // lead followed by a non-continuation
      "\xC0\xAF",          // overlong "/"
      "\xE0\x80\xB3",      // overlong three-byte form of an ASCII byte
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xFF",              // never a lead byte
  };
  for (const char* text : cases) EXPECT_EQ(utf8ToCp437(text), std::nullopt) << text;
}

}  // namespace
}  // namespace qz
