// A number in fixed notation with a given count of decimals, exactly as
// std::to_chars(first, last, value, std::chars_format::fixed, decimals) writes
// it, for the trace's cells: every frame writes some 25 of them, and the
// general conversion spends most of the trace's time on them. Inline, so that
// a row's cells are written in one stretch of code that keeps its place in a
// register.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace simhost::record {

// The largest count of decimals FixedText takes, and the magnitude below which
// it takes a value; others are the caller's to convert.
inline constexpr int kFixedTextMostDecimals = 6;
inline constexpr double kFixedTextBelow = 1e12;
inline constexpr int kFixedTextRoom = 32;

// Writes `value` rounded to `decimals` places (to the nearest, ties to even,
// from its exact binary value) at `out`, a '-' first when its sign bit is set;
// at most 22 characters, but `out` must have room for kFixedTextRoom: it
// copies digits in fixed lengths, past the number's end. Null, having written nothing, for a value that is not
// finite, whose magnitude reaches kFixedTextBelow, or for decimals outside
// [0, kFixedTextMostDecimals].
inline char* FixedText(char* out, double value, int decimals);

namespace fixed_text_detail {

inline constexpr std::uint64_t kPowersOfTen[] = {1u,
                                                 10u,
                                                 100u,
                                                 1000u,
                                                 10000u,
                                                 100000u,
                                                 1000000u,
                                                 10000000u,
                                                 100000000u,
                                                 1000000000u,
                                                 10000000000u,
                                                 100000000000u,
                                                 1000000000000u,
                                                 10000000000000u,
                                                 100000000000000u,
                                                 1000000000000000u,
                                                 10000000000000000u,
                                                 100000000000000000u,
                                                 1000000000000000000u,
                                                 10000000000000000000u};
static_assert(std::size(kPowersOfTen) > kFixedTextMostDecimals);

// The eight decimal digits of n < 10^8, the first in the lowest byte: the
// halves, quarters and eighths split in one word at a time, with no chain of
// divisions. x / 100 is (x * 5243) >> 19 below 43,699, x / 10 is
// (x * 103) >> 10 below 179, and no lane spills into its neighbour.
inline std::uint64_t EightDigits(std::uint64_t n) {
  std::uint64_t x = n / 10000 | (n % 10000) << 32;
  std::uint64_t y = ((x * 5243) >> 19) & 0x0000007f0000007fu;
  x = y | (x - y * 100) << 16;
  y = ((x * 103) >> 10) & 0x000f000f000f000fu;
  x = y | (x - y * 10) << 8;
  return x | 0x3030303030303030u;
}

inline void StoreEight(char* out, std::uint64_t digits) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(out, &digits, 8);
  } else {
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(digits >> (8 * i));
  }
}

// m * scale shifted right by `shift` (1 to 127) bits, rounded to the nearest,
// ties to even: the value's units of 10^-decimals, from its exact binary value.
inline std::uint64_t RoundedUnits(std::uint64_t m, std::uint32_t scale, int shift) {
#ifdef __SIZEOF_INT128__
  __extension__ using Wide = unsigned __int128;
  const Wide product = static_cast<Wide>(m) * scale;
  // Half a unit less one added, and one more when the unit below is odd:
  // the tie goes to the even one, with no branch on the bits shifted out.
  const Wide odd = (product >> shift) & 1;
  const Wide half = static_cast<Wide>(1) << (shift - 1);
  return static_cast<std::uint64_t>((product + (half - 1) + odd) >> shift);
#else
  // The same in two words, where the compiler has no wider type.
  const std::uint64_t lowPart = (m & 0xffffffffu) * scale;
  const std::uint64_t highPart = (m >> 32) * scale;
  const std::uint64_t low = lowPart + (highPart << 32);
  const std::uint64_t high = (highPart >> 32) + (low < lowPart ? 1 : 0);
  std::uint64_t quotient;
  int against;  // the bits shifted out against half of the unit: above, at, below
  if (shift < 64) {
    quotient = (low >> shift) | (high << (64 - shift));
    const std::uint64_t rest = low & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    against = rest > half ? 1 : rest == half ? 0 : -1;
  } else if (shift == 64) {
    quotient = high;
    const std::uint64_t half = std::uint64_t{1} << 63;
    against = low > half ? 1 : low == half ? 0 : -1;
  } else {
    const int highShift = shift - 64;
    quotient = high >> highShift;
    const std::uint64_t restHigh = high & ((std::uint64_t{1} << highShift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (highShift - 1);
    against = restHigh > half ? 1 : restHigh < half ? -1 : (low != 0 ? 1 : 0);
  }
  if (against > 0 || (against == 0 && (quotient & 1) != 0)) ++quotient;
  return quotient;
#endif
}

}  // namespace fixed_text_detail

[[gnu::always_inline]] inline char* FixedText(char* out, double value, int decimals) {
  using namespace fixed_text_detail;
  if (!(std::fabs(value) < kFixedTextBelow) || decimals < 0 || decimals > kFixedTextMostDecimals) return nullptr;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // value = mantissa * 2^-shift; below 1e12 < 2^40 the shift is at least 13.
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;
  const auto scale = static_cast<std::uint32_t>(kPowersOfTen[decimals]);
  // The units from the product in doubles where that is exact: scaled, the
  // magnitude times 10^decimals rounded once, lies within half its ulp of
  // the true product; rounded to a whole number (2^52 added and taken off:
  // to the nearest, ties to even), it is the true product's rounding unless
  // scaled was exactly halfway, for then the product's rounding error
  // decides. Below 2^52 the ulp is at most 1/2, so a scaled value not
  // halfway is at least an ulp from halfway and the error cannot cross it.
  // Only where doubles are evaluated as doubles (not wider, as on x87) and
  // no multiply-add can fuse the product with what follows.
  std::uint64_t units;
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0 && !defined(__FMA__)
  const double scaled = std::fabs(value) * static_cast<double>(scale);
  const double whole = (scaled + 0x1p52) - 0x1p52;
  const double off = scaled - whole;  // exact
  if (scaled < 0x1p52 && off != 0.5 && off != -0.5) {
    units = static_cast<std::uint64_t>(whole);
  } else {
    units = shift > 127 ? 0 : RoundedUnits(mantissa, scale, shift);
  }
#else
  // The product is below 2^73, so any shift past 74 leaves less than half a unit: 0.
  units = shift > 127 ? 0 : RoundedUnits(mantissa, scale, shift);
#endif

  const int width = std::bit_width(units | 1);
  const int guess = (width * 1233) >> 12;  // log10(2) * 4096: the count of digits, or one less
  const int significant = guess + (units >= kPowersOfTen[guess] ? 1 : 0);
  const int shown = significant > decimals ? significant : decimals + 1;
  const int wholeDigits = shown - decimals;
  *out = '-';
  out += bits >> 63;

  constexpr std::uint64_t kGroup = 100000000;
  if (shown <= 8 && std::endian::native == std::endian::little) {
    // Most of a flight's values: eight digits at most, in one word.
    const std::uint64_t digits = EightDigits(units);
    const std::uint64_t front = digits >> (8 * (8 - shown));
    std::memcpy(out, &front, 8);
    out += wholeDigits;
    if (decimals == 0) return out;
    *out = '.';
    const std::uint64_t tail = digits >> (8 * (8 - decimals));
    std::memcpy(out + 1, &tail, 8);
    return out + 1 + decimals;
  }
  if (shown <= 16 && std::endian::native == std::endian::little) {
    // The last `shown` of sixteen digits moved to the front in registers and
    // stored whole; then the point and the decimals over what follows the
    // whole part. Stores only: no load waits on a store of another size.
    const std::uint64_t first = EightDigits(units / kGroup), second = EightDigits(units % kGroup);
    const int drop = 8 * (16 - shown);
    const std::uint64_t low = drop == 0   ? first
                              : drop < 64 ? first >> drop | second << (64 - drop)
                                          : second >> (drop - 64);
    const std::uint64_t high = drop < 64 ? second >> drop : 0;
    std::memcpy(out, &low, 8);
    std::memcpy(out + 8, &high, 8);
    out += wholeDigits;
    if (decimals == 0) return out;
    *out = '.';
    const std::uint64_t tail = second >> (8 * (8 - decimals));
    std::memcpy(out + 1, &tail, 8);
    return out + 1 + decimals;
  }
  // All the digits in three groups of eight (units < 2^60 < 10^19), then copied.
  char digits[48] = {};
  const std::uint64_t top = units / (kGroup * kGroup);
  const std::uint64_t rest = units - top * (kGroup * kGroup);
  StoreEight(digits, EightDigits(top));
  StoreEight(digits + 8, EightDigits(rest / kGroup));
  StoreEight(digits + 16, EightDigits(rest % kGroup));
  std::memcpy(out, digits + 24 - shown, 16);
  out += wholeDigits;
  if (decimals == 0) return out;
  *out = '.';
  std::memcpy(out + 1, digits + 24 - decimals, 8);
  return out + 1 + decimals;
}

}  // namespace simhost::record
