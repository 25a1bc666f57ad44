// The trace's own fixed notation against the standard library's, which it
// stands in for: the same characters for every value it takes.
#include "tools/simhost/record/fixed_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

using simhost::record::FixedText;
using simhost::record::kFixedTextBelow;
using simhost::record::kFixedTextMostDecimals;

// Compares FixedText with std::to_chars at every number of decimals it takes, since the output
// must match character for character. Standard and Own turn the two results into strings, and
// ExpectSameForEveryDecimals compares them for one value. Chosen edges come first, then 400000
// random values from a fixed seed, and last the inputs FixedText must refuse.
std::string Standard(double value, int decimals) {
  char text[400];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  return std::string(text, r.ptr);
}

// FixedText returns null for what it does not take; "(none)" can never equal a number's text, so a
// wrong refusal fails the comparison.
std::string Own(double value, int decimals) {
  char text[32];
  char* end = FixedText(text, value, decimals);
  return end == nullptr ? std::string("(none)") : std::string(text, end);
}

void ExpectSameForEveryDecimals(double value) {
  for (int decimals = 0; decimals <= kFixedTextMostDecimals; ++decimals) {
    // ASSERT leaves only this helper, so a bad value is reported once and the caller goes on to
    // the next.
    ASSERT_EQ(Own(value, decimals), Standard(value, decimals)) << std::hexfloat << value << ", " << decimals;
  }
}

TEST(FixedText, EdgesAndTiesAsTheStandardWritesThem) {
  // Exact halves go to the even digit, so 0.125 at two decimals is 0.12 and 0.375 is 0.38. 1.005
  // is no tie: its double lies just below, giving 1.00.
  const double cases[] = {
      0.0, -0.0, 0.125, 0.375, -0.125, 2.5, 3.5, -2.5, 0.5, 1.5, 1.005, -1.005, 0.0000005, 0.0000015, 0.0000025,
      9.9999995, 99.995, 5998.0, 6090.00005, 502.0, 0.016666666666666666, 1.0 / 3.0,
      std::numeric_limits<double>::denorm_min(), -std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(), 1e-300, 0x1p-60, 0x1p-64, 0x1p-65, 0x1p-74, 0x1p-75,
      0x1p39 + 0.5, 999999999999.99, -999999999999.9999, std::nextafter(kFixedTextBelow, 0.0)};
  for (const double value : cases) ExpectSameForEveryDecimals(value);
}

// Random values over the magnitudes a flight writes and far beyond, and exact
// binary fractions, whose halves are ties in decimal.
TEST(FixedText, RandomValuesAsTheStandardWritesThem) {
  std::mt19937_64 generator(20261222);
  std::uniform_int_distribution<int> exponent(-80, 39);
  std::uniform_int_distribution<std::uint64_t> mantissa(0, (std::uint64_t{1} << 53) - 1);
  for (int i = 0; i < 200000; ++i) {
    const double value = std::ldexp(double(mantissa(generator)) / 0x1p53, exponent(generator));
    ExpectSameForEveryDecimals(i % 2 == 0 ? value : -value);
  }
  std::uniform_int_distribution<std::int64_t> numerator(-(std::int64_t{1} << 40), std::int64_t{1} << 40);
  std::uniform_int_distribution<int> bits(1, 24);
  for (int i = 0; i < 200000; ++i)
    ExpectSameForEveryDecimals(std::ldexp(double(numerator(generator)), -bits(generator)));
  // The doubles nearest decimal halves, and their neighbours: scaled by the
  // power of ten, most of them round to the half itself though they lie
  // above or below it.
  std::uniform_int_distribution<std::int64_t> whole(0, std::int64_t{1} << 36);
  for (int i = 0; i < 100000; ++i) {
    const int decimals = 1 + i % kFixedTextMostDecimals;
    const double half = (double(whole(generator)) + 0.5) / std::pow(10.0, decimals);
    for (const double value : {std::nextafter(half, 0.0), half, std::nextafter(half, 1e300)}) {
      ASSERT_EQ(Own(value, decimals), Standard(value, decimals)) << std::hexfloat << value << ", " << decimals;
      ASSERT_EQ(Own(-value, decimals), Standard(-value, decimals)) << std::hexfloat << -value << ", " << decimals;
    }
  }
}

TEST(FixedText, LeavesWhatItDoesNotTakeToTheCaller) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double value : {inf, -inf, nan, kFixedTextBelow, -kFixedTextBelow, 1e300}) {
    EXPECT_EQ(Own(value, 2), "(none)") << value;
  }
  EXPECT_EQ(Own(1.0, -1), "(none)");
  EXPECT_EQ(Own(1.0, kFixedTextMostDecimals + 1), "(none)");
}

}  // namespace
