// Microsoft Binary Format reals as the client files store them.
//
// Double: 8 bytes b0..b7, b7 the exponent e (0 means the value 0, whatever
// the other bytes hold), bit 7 of b6 the sign, the mantissa b6 (with bit 7
// forced to 1) b5 .. b0; value = ±mantissa / 2^56 × 2^(e − 128). The 55
// fraction bits are rounded to the native 52, ties to even.
// Single: 4 bytes b0..b3, the same scheme with a 24-bit mantissa.
#pragma once

#include <cstdint>

namespace qz {

double decodeMbfDouble(const std::uint8_t* bytes);  // reads 8 bytes
double decodeMbfSingle(const std::uint8_t* bytes);  // reads 4 bytes

// Encode a native value; 0 (of either sign) is 8 (4) zero bytes. Returns false,
// writing nothing, when the value is not finite or beyond the MBF range;
// values too small for MBF encode as 0. A double always fits the 55-bit
// fraction exactly; a single is rounded to 23 fraction bits, ties to even.
bool encodeMbfDouble(double value, std::uint8_t* bytes);  // writes 8 bytes
bool encodeMbfSingle(double value, std::uint8_t* bytes);  // writes 4 bytes

// The magnitudes at and above which the encoders refuse a value: 2^127 for
// a double, and for a single also what its rounding carries up to 2^127.
inline constexpr double kMbfDoubleLimit = 0x1p127;
inline constexpr double kMbfSingleLimit = 0x1.ffffffp126;

}  // namespace qz
