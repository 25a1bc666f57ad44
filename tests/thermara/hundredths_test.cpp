// The two-decimal formatter of the thermal text against the C library's
// "%.2f": a table of the values where an exact formatter goes wrong first,
// then millions of values from seeded generators.
#include "thermara/hundredths.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

using thermara::FormatHundredths;
using thermara::kHundredthsLimit;
using thermara::kHundredthsMaxLength;

std::string Formatted(double x) {
  char out[kHundredthsMaxLength + 8];
  const int n = FormatHundredths(x, out);
  return std::string(out, std::size_t(n > 0 ? n : 0));
}

std::string Printed(double x) {
  char out[512];
  std::snprintf(out, sizeof out, "%.2f", x);
  return out;
}

// Formats x, or leaves it to the C library exactly when it should; true when
// the outcome is right.
::testing::AssertionResult LikePrintf(double x) {
  const std::string formatted = Formatted(x);
  const bool ownRange = std::fabs(x) < kHundredthsLimit;  // false for NaN
  if (!ownRange) {
    if (formatted.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "formatted " << formatted << " beyond the range, " << Printed(x);
  }
  if (formatted == Printed(x) && formatted.size() <= std::size_t(kHundredthsMaxLength))
    return ::testing::AssertionSuccess();
  char bits[32];
  std::snprintf(bits, sizeof bits, "%016llx", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
  return ::testing::AssertionFailure() << "bits " << bits << ": " << formatted << " against " << Printed(x);
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTwo53 = 9007199254740992.0;

TEST(Hundredths, TheValuesWhereRoundingGoesWrong) {
  struct Case {
    double x;
    const char* text;  // "" when left to the C library
  };
  const Case cases[] = {
      {0.0, "0.00"},
      {-0.0, "-0.00"},  // the sign of zero is printed
      {-0.001, "-0.00"},
      {-0.004999, "-0.00"},
      {1.5, "1.50"},
      {2.25, "2.25"},
      {-3.0, "-3.00"},
      // Exact ties are the odd eighths; they go to the even hundredth.
      {0.125, "0.12"},
      {0.375, "0.38"},
      {0.625, "0.62"},
      {0.875, "0.88"},
      {-0.125, "-0.12"},
      {2.125, "2.12"},
      {562949953421311.875, "562949953421311.88"},
      {562949953421311.625, "562949953421311.62"},
      // Decimal halves are not halves in binary: the stored value decides.
      {0.005, "0.01"},  // 0.005000000000000000104...
      {0.015, "0.01"},  // 0.014999999999999999444...
      {1.005, "1.00"},  // 1.00499999999999989...
      {2.675, "2.67"},  // 2.67499999999999982...
      {-0.005, "-0.01"},
      {0.995, "0.99"},  // 0.99499999999999999555...
      {9.995, "9.99"},  // 9.9949999999999992184...
      {0.9950000000000001, "1.00"},
      // Carries through the point and into a new digit.
      {9.999, "10.00"},
      {99.996, "100.00"},
      {-999.999, "-1000.00"},
      // Tiny and subnormal values.
      {std::numeric_limits<double>::min(), "0.00"},
      {std::numeric_limits<double>::denorm_min(), "0.00"},
      {-std::numeric_limits<double>::denorm_min(), "-0.00"},
      {std::nextafter(0.005, 0.0), "0.00"},  // the double below 0.005
      // The top of the range: integers and halves near 2^53.
      {4503599627370495.5, "4503599627370495.50"},
      {9007199254740990.0, "9007199254740990.00"},
      {9007199254740991.0, "9007199254740991.00"},
      {-9007199254740991.0, "-9007199254740991.00"},
      // Beyond it, and what is not a number.
      {kTwo53, ""},
      {-kTwo53, ""},
      {1e308, ""},
      {std::numeric_limits<double>::max(), ""},
      {kInfinity, ""},
      {-kInfinity, ""},
      {std::numeric_limits<double>::quiet_NaN(), ""},
      {-std::numeric_limits<double>::quiet_NaN(), ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Formatted(c.x), c.text) << Printed(c.x);
    EXPECT_TRUE(LikePrintf(c.x));
  }
}

// Each generator draws a million doubles from a fixed seed, printed when a
// value differs so that the run can be repeated.
TEST(Hundredths, MillionsOfValuesFormatAsPrintfDoes) {
  constexpr int kDraws = 1000000;
  constexpr std::uint64_t kSeed = 0x7e4a11d5u;
  std::mt19937_64 bits(kSeed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto sign = [&] { return (bits() & 1) != 0 ? -1.0 : 1.0; };

  const auto check = [&](const char* name, auto draw) {
    for (int i = 0; i < kDraws; ++i) {
      const double x = draw();
      if (!LikePrintf(x)) {
        ADD_FAILURE() << name << ", seed " << kSeed << ", draw " << i << ": " << LikePrintf(x).message();
        return;
      }
    }
  };
  check("bit patterns", [&] { return std::bit_cast<double>(bits()); });
  check("exponents near 2^53 and 2^-64", [&] {
    const std::uint64_t r = bits();
    const std::uint64_t exponent = (r & 1) != 0 ? 1072 + (r >> 1) % 6 : 955 + (r >> 1) % 12;
    return sign() * std::bit_cast<double>((exponent << 52) | (r >> 12));
  });
  check("uniform within a million", [&] { return sign() * 1e6 * unit(bits); });
  check("magnitudes from 1e-30 to 2^53", [&] { return sign() * std::pow(10.0, -30.0 + 45.95 * unit(bits)); });
  // Next to the ties and the decimal halves, where one ulp decides.
  check("near eighths and decimal halves", [&] {
    const double whole = double(bits() >> (14 + bits() % 50));  // below 2^50, of any size
    const double x =
        (bits() & 1) != 0 ? whole + double(bits() % 4 * 2 + 1) / 8.0 : (double(bits() % 1000000000000u) + 0.5) / 100.0;
    const int steps = int(bits() % 5) - 2;
    double y = x;
    for (int s = 0; s < steps; ++s) y = std::nextafter(y, kInfinity);
    for (int s = 0; s > steps; --s) y = std::nextafter(y, -kInfinity);
    return sign() * y;
  });
}

}  // namespace
