#include "tools/simhost/record/fixed_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace simhost::record {
namespace {

constexpr std::uint32_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
static_assert(std::size(kPowersOfTen) == kFixedTextMostDecimals + 1);

// An unsigned number of 128 bits, in two words: no compiler's own wide type,
// so that every target builds it alike.
struct Wide {
  std::uint64_t high = 0, low = 0;
};

Wide Times(std::uint64_t a, std::uint32_t b) {
  const std::uint64_t lowPart = (a & 0xffffffffu) * b;
  const std::uint64_t highPart = (a >> 32) * b;
  Wide w;
  w.low = lowPart + (highPart << 32);
  w.high = (highPart >> 32) + (w.low < lowPart ? 1 : 0);
  return w;
}

// `w` shifted right by `shift` (1 to 127) bits, rounded to the nearest, ties
// to even.
std::uint64_t RoundedShift(Wide w, int shift) {
  std::uint64_t quotient;
  // The bits shifted out, compared with half of the unit: above, at, below.
  int against;
  if (shift < 64) {
    quotient = (w.low >> shift) | (shift == 0 ? 0 : w.high << (64 - shift));
    const std::uint64_t rest = w.low & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    against = rest > half ? 1 : rest == half ? 0 : -1;
  } else {
    const int highShift = shift - 64;
    quotient = highShift == 0 ? w.high : (highShift >= 64 ? 0 : w.high >> highShift);
    const std::uint64_t restHigh =
        highShift == 0 ? 0 : (highShift >= 64 ? w.high : w.high & ((std::uint64_t{1} << highShift) - 1));
    // Half of the unit is bit shift - 1: in the low word when the shift is
    // 64, else bit highShift - 1 of the high one.
    if (highShift == 0) {
      const std::uint64_t half = std::uint64_t{1} << 63;
      against = w.low > half ? 1 : w.low == half ? 0 : -1;
    } else {
      const std::uint64_t half = std::uint64_t{1} << (highShift - 1);
      against = restHigh > half ? 1 : restHigh < half ? -1 : (w.low != 0 ? 1 : 0);
    }
  }
  if (against > 0 || (against == 0 && (quotient & 1) != 0)) ++quotient;
  return quotient;
}

}  // namespace

char* FixedText(char* out, double value, int decimals) {
  if (!(std::fabs(value) < kFixedTextBelow) || decimals < 0 || decimals > kFixedTextMostDecimals) return nullptr;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  // value = mantissa * 2^exponent; below 1e12 the exponent is negative.
  const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;
  const std::uint32_t scale = kPowersOfTen[decimals];
  // Below 2^73, so any shift past 74 leaves less than half a unit: 0.
  const std::uint64_t units = shift > 127 ? 0 : RoundedShift(Times(mantissa, scale), shift);

  // The units' digits, the point set before the last `decimals` of them:
  // no division by a count of decimals known only now.
  char digits[24];
  const int length = static_cast<int>(std::to_chars(digits, digits + sizeof digits, units).ptr - digits);
  const int wholeDigits = length > decimals ? length - decimals : 0;
  if (negative) *out++ = '-';
  if (wholeDigits == 0) {
    *out++ = '0';
  } else {
    std::memcpy(out, digits, static_cast<std::size_t>(wholeDigits));
    out += wholeDigits;
  }
  if (decimals == 0) return out;
  *out++ = '.';
  const int fractionDigits = length - wholeDigits;
  for (int i = fractionDigits; i < decimals; ++i) *out++ = '0';
  std::memcpy(out, digits + wholeDigits, static_cast<std::size_t>(fractionDigits));
  return out + fractionDigits;
}

}  // namespace simhost::record
