// Value texts read as numbers: what a classic-locale stream read takes.
#include "nimbra/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using nimbra::ReadInteger;
using nimbra::ReadReal;

// Neither sentinel is an expected result below, so a reader that writes despite failing is caught.
constexpr std::int32_t kUntouchedInteger = -77;
constexpr double kUntouchedReal = -77.5;

// One text goes through both readers, which may disagree: "2147483648" is too large for the
// integer but fits the real.
struct NumberCase {
  std::string text;
  std::optional<std::int32_t> integer;  // nullopt: left alone
  std::optional<double> real;
};

// The integer stops where its digits do, so "1E5" gives 1 and 100000.0. An exponent without digits
// is dropped: "1e+" reads as 1. Overflow fails, as "1e400" does for the real, but underflow
// succeeds with zero and keeps the sign.
const NumberCase kCases[] = {
    {" \t\n\v\f\r 7", 7, 7.0},
    {"13 ", 13, 13.0},
    {"+5", 5, 5.0},
    {"-12x", -12, -12.0},
    {"29.5abc", 29, 29.5},
    {"1.5.3", 1, 1.5},
    {".5", std::nullopt, 0.5},
    {"5.", 5, 5.0},
    {"-.25e+2", std::nullopt, -25.0},
    {"1E5", 1, 1e5},
    {"1e", 1, 1.0},
    {"1e+", 1, 1.0},
    {"2e-x", 2, 2.0},
    {"0x10", 0, 0.0},
    {"00000000000000000000000042", 42, 42.0},
    {"2147483647", 2147483647, 2147483647.0},
    {"-2147483648", INT32_MIN, -2147483648.0},
    {"2147483648", std::nullopt, 2147483648.0},
    {"-2147483649", std::nullopt, -2147483649.0},
    {"1e400", 1, std::nullopt},
    {"-1e400", -1, std::nullopt},
    {"1" + std::string(400, '0'), std::nullopt, std::nullopt},
    {"1" + std::string(400, '0') + "e-300", std::nullopt, 1e100},
    {"1e-400", 1, 0.0},
    {"-0.000001e-99999999999999999999", 0, -0.0},
    {"0e99999999", 0, 0.0},
    {"", std::nullopt, std::nullopt},
    {"   ", std::nullopt, std::nullopt},
    {"abc", std::nullopt, std::nullopt},
    {"+-5", std::nullopt, std::nullopt},
    {"- 5", std::nullopt, std::nullopt},
    {"+", std::nullopt, std::nullopt},
    {".", std::nullopt, std::nullopt},
    {".e5", std::nullopt, std::nullopt},
    {"inf", std::nullopt, std::nullopt},
    {"-infinity", std::nullopt, std::nullopt},
    {"nan", std::nullopt, std::nullopt},
};

TEST(NumberText, ReadsTheLongestNumericPrefixOrLeavesTheValue) {
  for (const NumberCase& c : kCases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    std::int32_t integer = kUntouchedInteger;
    EXPECT_EQ(ReadInteger(c.text, integer), c.integer.has_value());
    EXPECT_EQ(integer, c.integer.value_or(kUntouchedInteger));
    double real = kUntouchedReal;
    EXPECT_EQ(ReadReal(c.text, real), c.real.has_value());
    EXPECT_EQ(real, c.real.value_or(kUntouchedReal));
    // Equality treats -0.0 and 0.0 as the same, so the sign needs its own check.
    if (c.real) {
      EXPECT_EQ(std::signbit(real), std::signbit(*c.real));
    }
  }
}

}  // namespace
