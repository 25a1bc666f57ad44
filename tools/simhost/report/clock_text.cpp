/*
 * Rounds the seconds to a whole number, folds them into one day and writes the digits by hand,
 * leaving the ninth character as the terminating NUL. A time that is not finite shows as 00:00:00.
 */
#include "tools/simhost/report/clock_text.h"

#include <cmath>

namespace simhost::report {

std::array<char, 9> ClockText(double secondsOfDay) {
  constexpr long kDay = 86400;
  long whole = std::isfinite(secondsOfDay) ? std::lround(std::fmod(secondsOfDay, double(kDay))) : 0;
  // Rounding can reach 86400, which becomes 0, and a negative time counts back from midnight: -1
  // becomes 86399, shown as 23:59:59.
  whole = (whole % kDay + kDay) % kDay;
  const long parts[] = {whole / 3600, whole / 60 % 60, whole % 60};
  std::array<char, 9> text{};
  for (int i = 0; i < 3; ++i) {
    text[3 * i] = static_cast<char>('0' + parts[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
    if (i < 2) text[3 * i + 2] = ':';
  }
  return text;
}

}  // namespace simhost::report
