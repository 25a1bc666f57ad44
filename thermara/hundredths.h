// A double with two decimals, the characters "%.2f" gives, without the C
// library's general formatting: the thermal text is rebuilt from it.
//
// The value is taken apart into its significand m and exponent k (x = m 2^k),
// so x times 100 is m 100 2^k exactly, and the hundredths are that rounded to
// the nearest integer, ties to even, as printf rounds an exact binary value
// under the default rounding mode. Integer arithmetic only: no floating-point
// step can round, whatever the platform's floating-point unit.
#pragma once

#include <bit>
#include <cstdint>

namespace thermara {

// Below this magnitude every double is formatted here: m 100 < 2^60 fits.
inline constexpr double kHundredthsLimit = 9007199254740992.0;  // 2^53
// "-9007199254740991.99": a sign, 16 digits, the point and two decimals.
inline constexpr int kHundredthsMaxLength = 20;

// Writes x as "%.2f" would, without a terminator, and returns the number of
// characters; 0 for a NaN, an infinity or a magnitude of 2^53 or more, which
// are left to the C library.
inline int FormatHundredths(double x, char* out) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int biased = int(bits >> 52) & 0x7ff;
  if (biased >= 1076) return 0;  // |x| >= 2^53, infinities and NaNs
  std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
  int shift = 1074;  // x = significand / 2^shift; a subnormal has no implicit bit
  if (biased != 0) {
    significand |= std::uint64_t{1} << 52;
    shift = 1075 - biased;  // 0 ... 1074
  }

  const std::uint64_t scaled = significand * 100;  // < 2^60
  std::uint64_t hundredths = 0;
  if (shift == 0) {
    hundredths = scaled;
  } else if (shift < 64) {
    const std::uint64_t below = scaled & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    hundredths = scaled >> shift;
    if (below > half || (below == half && (hundredths & 1) != 0)) ++hundredths;
  }  // from 2^-64 down the product stays below a half: 0

  char digits[kHundredthsMaxLength];
  int n = 0;
  std::uint64_t units = hundredths / 100;
  const unsigned cents = unsigned(hundredths % 100);
  digits[n++] = char('0' + cents % 10);
  digits[n++] = char('0' + cents / 10);
  digits[n++] = '.';
  do {
    digits[n++] = char('0' + units % 10);
    units /= 10;
  } while (units != 0);
  if ((bits >> 63) != 0) digits[n++] = '-';  // also for -0.0 and what rounds to -0.00

  for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  return n;
}

}  // namespace thermara
