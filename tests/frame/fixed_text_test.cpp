// The two-decimal texts against std::snprintf, byte for byte: tables of the
// values where formatting goes wrong, then millions of random ones.
#include "frame/fixed_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using frame::FixedText;

// Both ways into buffers of `size` filled with the same junk; every byte and
// the returned length must agree.
::testing::AssertionResult SameAsPrintf(double value, int width, std::size_t size = 64) {
  char expected[512], actual[512];
  std::memset(expected, '#', sizeof expected);
  std::memset(actual, '#', sizeof actual);
  const int n = std::snprintf(expected, size, "%0*.2f", width, value);
  const int m = FixedText(actual, size).Hundredths(value, width).Length();
  if (n == m && std::memcmp(expected, actual, sizeof expected) == 0) return ::testing::AssertionSuccess();
  char bits[32];
  std::snprintf(bits, sizeof bits, "%a", value);
  return ::testing::AssertionFailure() << bits << " width " << width << " size " << size << ": printf \""
                                       << std::string(expected, size == 0 ? 0 : std::strlen(expected)) << "\" (" << n
                                       << "), ours \"" << std::string(actual, size == 0 ? 0 : std::strlen(actual))
                                       << "\" (" << m << ")";
}

double FromBits(std::uint64_t bits) {
  double d = 0.0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

TEST(FixedText, WritesWhatPrintfWritesAtTheHardValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double cases[] = {
      0.0,
      -0.0,
      1.0,
      -1.0,
      0.004,
      -0.004,
      0.005,
      0.015,
      0.025,
      1.005,
      2.675,
      99.995,
      999.995,  // near the ties
      0.125,
      0.375,
      0.625,
      0.875,
      -0.125,
      2.5 / 4,
      1.0 / 1024,
      3.0 / 128,
      1023.0 / 8,  // exact ties
      220.82,
      123456.789,
      99999999.995,
      1e15,
      1e15 + 0.5,
      4503599627370495.5,
      4503599627370496.0,
      9007199254740993.0,
      1e300,
      -1e300,
      std::numeric_limits<double>::max(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::denorm_min(),
      -std::numeric_limits<double>::denorm_min(),
      std::nextafter(0.005, 0.0),
      std::nextafter(0.005, 1.0),
      std::nextafter(0.125, 0.0),
      std::nextafter(0.125, 1.0),
      double(220.82f),
      double(4.02f),
      double(349.99f),
      inf,
      -inf,
      nan,
      -nan,
  };
  for (double value : cases) {
    for (int width : {0, 1, 6, 8, 16, 17, 30, -8}) EXPECT_TRUE(SameAsPrintf(value, width)) << value;
  }
}

// The characters themselves, where an exact formatter goes wrong first.
TEST(FixedText, RoundsTheStoredBinaryValueTiesToEven) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {-0.0, "-0.00"},  // the sign of zero is printed
      {-0.004999, "-0.00"},
      // Exact ties are the odd eighths; they go to the even hundredth.
      {0.125, "0.12"},
      {0.375, "0.38"},
      {-0.125, "-0.12"},
      {562949953421311.875, "562949953421311.88"},
      {562949953421311.625, "562949953421311.62"},
      // Decimal halves are not halves in binary: the stored value decides.
      {0.005, "0.01"},  // 0.005000000000000000104...
      {0.015, "0.01"},  // 0.014999999999999999444...
      {1.005, "1.00"},  // 1.00499999999999989...
      {9.995, "9.99"},  // 9.9949999999999992184...
      {0.9950000000000001, "1.00"},
      // Carries through the point and into a new digit.
      {9.999, "10.00"},
      {-999.999, "-1000.00"},
      {-std::numeric_limits<double>::denorm_min(), "-0.00"},
      {4503599627370495.5, "4503599627370495.50"},
      {9007199254740991.0, "9007199254740991.00"},
  };
  for (const auto& c : cases) {
    char text[64];
    FixedText(text, sizeof text).Hundredths(c.value, 0);
    EXPECT_STREQ(text, c.text);
    EXPECT_TRUE(SameAsPrintf(c.value, 0));
  }
}

TEST(FixedText, CutsAndCountsAsSnprintf) {
  struct Case {
    std::size_t size;
    double distance, height;
  };
  const Case cases[] = {{0, 1.0, 2.0},     {1, 1.0, 2.0},  {5, 1.0, 2.0},  {6, 1.0, 2.0},       {13, 220.82, 7.0},
                        {14, 220.82, 7.0}, {27, 1.5, 2.5}, {28, 1.5, 2.5}, {128, 1e300, 1e300}, {128, -1e5, 85.0}};
  for (const Case& c : cases) {
    char expected[160], actual[160];
    std::memset(expected, '#', sizeof expected);
    std::memset(actual, '#', sizeof actual);
    const int n = std::snprintf(expected, c.size, "dist=%08.2f d_alt=%06.2lf", c.distance, c.height);
    const int m = FixedText(actual, c.size)
                      .Text("dist=")
                      .Hundredths(c.distance, 8)
                      .Text(" d_alt=")
                      .Hundredths(c.height, 6)
                      .Length();
    EXPECT_EQ(n, m) << c.size;
    EXPECT_EQ(0, std::memcmp(expected, actual, sizeof expected)) << c.size << " " << c.distance;
  }
}

// A fixed seed, so that a failure replays. Widths 0, 6 and 8 are the ones in
// use; every value is tried at one of them.
TEST(FixedText, WritesWhatPrintfWritesForMillionsOfRandomValues) {
  std::mt19937_64 random(20261222);
  const int widths[] = {0, 6, 8};
  long failures = 0;
  const auto check = [&](double value) {
    if (failures < 10 && !SameAsPrintf(value, widths[random() % 3])) {
      ++failures;
      ADD_FAILURE() << SameAsPrintf(value, 8).message();
    }
  };
  for (int i = 0; i < 200000; ++i) check(FromBits(random()));  // every exponent, NaNs and all
  for (int i = 0; i < 1000000; ++i) {
    std::uint32_t bits = static_cast<std::uint32_t>(random());
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    check(static_cast<double>(f));  // the readout's distance and the roll's speed are floats
  }
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 1000000; ++i) {
    const int exponent = static_cast<int>(random() % 70) - 20;  // about 1e-6 to 1e14
    check((random() % 2 != 0 ? -1.0 : 1.0) * std::ldexp(unit(random), exponent));
  }
  for (int i = 0; i < 1000000; ++i) {  // on and beside the half hundredths
    const double tie = (static_cast<double>(random() % 100000000) + 0.5) / 100.0;
    const int side = static_cast<int>(random() % 3);
    check(side == 0 ? tie : std::nextafter(tie, side == 1 ? 0.0 : 1e300));
  }
  for (int i = 0; i < 500000; ++i) {  // exact binary ties
    check(std::ldexp(static_cast<double>(random() % (std::uint64_t{1} << 40) * 2 + 1), -3));
  }
  for (int i = 0; i < 500000; ++i) {  // exponents at both ends of the exact range
    const std::uint64_t r = random();
    const std::uint64_t exponent = (r & 1) != 0 ? 1071 + (r >> 1) % 6 : 955 + (r >> 1) % 12;
    check((r & 2) != 0 ? -FromBits((exponent << 52) | (r >> 12)) : FromBits((exponent << 52) | (r >> 12)));
  }
  for (int i = 0; i < 500000; ++i) {  // an ulp or two from an eighth of any size below 2^50
    const double whole = static_cast<double>(random() >> (14 + random() % 50));
    double value = whole + static_cast<double>(random() % 4 * 2 + 1) / 8.0;
    const int steps = static_cast<int>(random() % 5) - 2;
    for (int s = 0; s < steps; ++s) value = std::nextafter(value, 1e300);
    for (int s = 0; s > steps; --s) value = std::nextafter(value, -1e300);
    check(value);
  }
}

}  // namespace
