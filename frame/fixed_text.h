// Texts with two decimals, written as std::snprintf writes them but without
// its cost: the tow readout and the thermal text are formatted every frame,
// and printf's exact decimal expansion was most of their plug-ins' frames.
// Inline, so that only the plug-ins that write such texts carry it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace frame {

// Appends into a fixed buffer as std::snprintf does: what does not fit is
// cut, the text always ends in a zero byte (unless the size is 0), and
// Length() is the length the whole text would have had.
class FixedText {
 public:
  FixedText(char* out, std::size_t size);
  FixedText& Text(const char* text);
  // `value` as "%0*.2f" with `width` (0: as "%.2f"), in the default
  // rounding mode.
  FixedText& Hundredths(double value, int width);
  int Length() const { return static_cast<int>(length_); }

 private:
  void Append(const char* text, std::size_t count);
  // Puts the two digits of `pair` (below 100) before `at`, moving it back.
  static void PutPair(char*& at, unsigned pair) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    at -= 2;
    std::memcpy(at, kPairs + 2 * pair, 2);
  }
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
};

namespace fixed_text {

inline constexpr int kMaxWidth = 16;

// The hundredths in |value|, rounded to nearest with ties to even on the
// exact binary value, as printf rounds; false for values of 2^52 or more and
// for NaN and infinities, which printf itself writes.
inline bool ExactHundredths(double value, std::uint64_t& hundredths, bool& negative) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  negative = (bits >> 63) != 0;
  const int exponent = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
  if (exponent == 0x7ff) return false;
  int shift = 1074;  // |value| is mantissa / 2^shift
  if (exponent != 0) {
    mantissa |= std::uint64_t{1} << 52;
    shift = 1075 - exponent;
  }
  if (shift <= 0) return false;
  const std::uint64_t scaled = mantissa * 100;  // below 2^60
  if (shift > 60) {                             // below half a hundredth
    hundredths = 0;
    return true;
  }
  hundredths = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && (hundredths & 1) != 0)) ++hundredths;
  return true;
}

}  // namespace fixed_text

inline FixedText::FixedText(char* out, std::size_t size) : out_(out), size_(size) {
  if (size_ != 0) out_[0] = '\0';
}

inline void FixedText::Append(const char* text, std::size_t count) {
  if (size_ != 0 && length_ < size_ - 1) {
    const std::size_t room = size_ - 1 - length_;
    const std::size_t n = count < room ? count : room;
    std::memcpy(out_ + length_, text, n);
    out_[length_ + n] = '\0';
  }
  length_ += count;
}

inline FixedText& FixedText::Text(const char* text) {
  Append(text, std::strlen(text));
  return *this;
}

inline FixedText& FixedText::Hundredths(double value, int width) {
  std::uint64_t hundredths = 0;
  bool negative = false;
  // A width printf would read as left-justified, or one past the buffer
  // below, is left to printf too.
  if (width < 0 || width > fixed_text::kMaxWidth || !fixed_text::ExactHundredths(value, hundredths, negative)) {
    char text[400];  // the largest double has 309 digits
    const int n = std::snprintf(text, sizeof text, "%0*.2f", width, value);
    Append(text, n < 0 ? 0 : static_cast<std::size_t>(n));
    return *this;
  }
  // Written from the end backwards, two digits at a time, the point after
  // the first two, and in 32 bits once the rest fits: a 64-bit division for
  // each digit is slow, and a library call on 32 bits.
  char text[fixed_text::kMaxWidth + 24];
  char* at = text + sizeof text;
  int pairs = 0;
  std::uint64_t large = hundredths;
  while (large > 0xffffffffu) {
    const std::uint64_t rest = large / 100;
    PutPair(at, static_cast<unsigned>(large - rest * 100));
    if (++pairs == 1) *--at = '.';
    large = rest;
  }
  std::uint32_t small = static_cast<std::uint32_t>(large);
  while (small >= 100 || pairs == 0) {
    const std::uint32_t rest = small / 100;
    PutPair(at, small - rest * 100);
    if (++pairs == 1) *--at = '.';
    small = rest;
  }
  if (small >= 10) {
    PutPair(at, small);
  } else {
    *--at = static_cast<char>('0' + small);
  }
  for (std::size_t length = std::size_t(text + sizeof text - at) + (negative ? 1 : 0);
       length < static_cast<std::size_t>(width); ++length)
    *--at = '0';
  if (negative) *--at = '-';
  Append(at, std::size_t(text + sizeof text - at));
  return *this;
}

}  // namespace frame
