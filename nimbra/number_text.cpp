#include "nimbra/number_text.h"

#include <charconv>
#include <system_error>

namespace nimbra {
namespace {

// The classic locale's white space.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view SkipSpace(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  return text.substr(at);
}

std::size_t DigitsAt(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - at;
}

// The parts of a real number found at the start of a text.
struct RealPrefix {
  bool found = false;
  bool negative = false;
  std::size_t begin = 0;  // the sign for '-', else the first digit or '.'
  std::size_t end = 0;    // just past the number
  std::string_view wholeDigits;
  std::string_view fractionDigits;
  long long exponent = 0;  // saturated far beyond any double's range
};

RealPrefix ScanReal(std::string_view text) {
  RealPrefix p;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    p.negative = text[at] == '-';
    ++at;
  }
  p.begin = p.negative ? at - 1 : at;
  p.wholeDigits = text.substr(at, DigitsAt(text, at));
  at += p.wholeDigits.size();
  if (at < text.size() && text[at] == '.') {
    p.fractionDigits = text.substr(at + 1, DigitsAt(text, at + 1));
    if (p.wholeDigits.empty() && p.fractionDigits.empty()) return p;
    at += 1 + p.fractionDigits.size();
  } else if (p.wholeDigits.empty()) {
    return p;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t digits = at + 1;
    bool negativeExponent = false;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
      negativeExponent = text[digits] == '-';
      ++digits;
    }
    const std::size_t count = DigitsAt(text, digits);
    if (count > 0) {  // an 'e' without digits is not part of the number
      for (std::size_t i = digits; i < digits + count; ++i) {
        if (p.exponent < 1'000'000'000) p.exponent = p.exponent * 10 + (text[i] - '0');
      }
      if (negativeExponent) p.exponent = -p.exponent;
      at = digits + count;
    }
  }
  p.found = true;
  p.end = at;
  return p;
}

// Whether a number that no double holds is too large rather than too small:
// the decimal position of its first significant digit plus the exponent.
bool TooLarge(const RealPrefix& p) {
  long long order = 0;
  const std::size_t whole = p.wholeDigits.find_first_not_of('0');
  if (whole != std::string_view::npos) {
    order = static_cast<long long>(p.wholeDigits.size() - whole);
  } else {
    const std::size_t fraction = p.fractionDigits.find_first_not_of('0');
    order = -static_cast<long long>(fraction == std::string_view::npos ? 0 : fraction);
  }
  return order + p.exponent > 0;
}

}  // namespace

bool ReadInteger(std::string_view text, std::int32_t& out) {
  text = SkipSpace(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return false;  // one sign only
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc()) return false;
  out = value;
  return true;
}

bool ReadReal(std::string_view text, double& out) {
  text = SkipSpace(text);
  const RealPrefix p = ScanReal(text);
  if (!p.found) return false;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data() + p.begin, text.data() + p.end, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    if (TooLarge(p)) return false;
    value = p.negative ? -0.0 : 0.0;
  } else if (error != std::errc()) {
    return false;
  }
  out = value;
  return true;
}

}  // namespace nimbra
