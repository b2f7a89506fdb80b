#include "frame/mbf.h"

#include <cmath>

namespace qz {
namespace {

constexpr int kExponentBias = 128;

// Shifts `dropBits` off the mantissa, rounding to nearest with ties to even;
// `exponent` grows by one when the rounding carries into a new top bit.
std::uint64_t roundOff(std::uint64_t mantissa, int dropBits, int keptBits, int& exponent) {
  const std::uint64_t half = std::uint64_t{1} << (dropBits - 1);
  const std::uint64_t rest = mantissa & ((half << 1) - 1);
  std::uint64_t kept = mantissa >> dropBits;
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  if (kept == std::uint64_t{1} << keptBits) {
    kept >>= 1;
    ++exponent;
  }
  return kept;
}

// value = ±mantissa / 2^mantissaBits × 2^(exponentByte − 128).
double decode(const std::uint8_t* bytes, int size) {
  const int exponentByte = bytes[size - 1];
  if (exponentByte == 0) return 0.0;
  const bool negative = (bytes[size - 2] & 0x80) != 0;
  std::uint64_t mantissa = bytes[size - 2] | 0x80;
  for (int i = size - 3; i >= 0; --i) mantissa = (mantissa << 8) | bytes[i];
  const int mantissaBits = 8 * (size - 1);
  int exponent = exponentByte - kExponentBias - mantissaBits;
  if (mantissaBits > 53) {
    // The native double keeps 53 significant bits; the rest is rounded off
    // here, once, so that ldexp below is exact.
    exponent += mantissaBits - 53;
    mantissa = roundOff(mantissa, mantissaBits - 53, 53, exponent);
  }
  const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent);
  return negative ? -magnitude : magnitude;
}

bool encode(double value, std::uint8_t* bytes, int size) {
  if (!std::isfinite(value)) return false;
  const int mantissaBits = 8 * (size - 1);
  std::uint64_t mantissa = 0;
  int exponentByte = 0;
  if (value != 0.0) {
    int exponent;  // |value| = fraction × 2^exponent, fraction in [0.5, 1)
    const double fraction = std::frexp(std::fabs(value), &exponent);
    // 56 bits hold any double's 53 exactly.
    mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 56));
    if (mantissaBits < 56) mantissa = roundOff(mantissa, 56 - mantissaBits, mantissaBits, exponent);
    exponentByte = exponent + kExponentBias;
    if (exponentByte > 255) return false;
    if (exponentByte < 1) mantissa = 0, exponentByte = 0;
  }
  for (int i = 0; i < size - 1; ++i) bytes[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  // The top mantissa bit is always 1 and not stored: its place holds the sign.
  bytes[size - 2] &= 0x7F;
  if (exponentByte != 0 && value < 0) bytes[size - 2] |= 0x80;
  bytes[size - 1] = static_cast<std::uint8_t>(exponentByte);
  return true;
}

}  // namespace

double decodeMbfDouble(const std::uint8_t* bytes) { return decode(bytes, 8); }
double decodeMbfSingle(const std::uint8_t* bytes) { return decode(bytes, 4); }

bool encodeMbfDouble(double value, std::uint8_t* bytes) { return encode(value, bytes, 8); }
bool encodeMbfSingle(double value, std::uint8_t* bytes) { return encode(value, bytes, 4); }

}  // namespace qz
