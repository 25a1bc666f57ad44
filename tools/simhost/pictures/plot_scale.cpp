/*
 * Picks round steps and ranges for axes. RoundRange gets a step from NiceStep and moves both ends
 * outward to multiples of it; the ticks and label decimals then follow from that step.
 */
#include "tools/simhost/pictures/plot_scale.h"

#include <cmath>

namespace simhost::pictures {

double NiceStep(double rough) {
  if (!std::isfinite(rough) || rough <= 0.0) return 1.0;
  // The power of ten at or below `rough`: 37 gives 10, and the loop tries 10 and 20 before
  // returning 50.
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (const double m : {1.0, 2.0, 5.0, 10.0}) {
    // A little tolerance so that 2.0000000001 still rounds to 2.
    if (m * power >= rough * (1.0 - 1e-9)) return m * power;
  }
  return 10.0 * power;
}

std::vector<double> AxisRange::Ticks() const {
  std::vector<double> ticks;
  const long count = std::lround((high - low) / step);
  // Each tick is computed from low, not from the one before, so rounding errors do not add up.
  for (long i = 0; i <= count && i <= 1000; ++i) ticks.push_back(low + static_cast<double>(i) * step);
  return ticks;
}

int AxisRange::Decimals() const {
  if (step >= 1.0) return 0;
  // A step of 0.05 gives 1.3, rounded up to 2 decimals. The tolerance keeps 0.01 from gaining a
  // third.
  return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

AxisRange RoundRange(double low, double high, int ticks, double minimumSpan) {
  if (!std::isfinite(low) || !std::isfinite(high) || low > high) low = high = 0.0;
  if (!std::isfinite(minimumSpan) || minimumSpan <= 0.0) minimumSpan = 1.0;
  if (high - low < minimumSpan) {
    const double middle = 0.5 * (low + high);
    low = middle - 0.5 * minimumSpan;
    high = middle + 0.5 * minimumSpan;
  }
  AxisRange range;
  range.step = NiceStep((high - low) / (ticks > 0 ? ticks : 1));
  // A value a hair past a tick, as summed frame times are, ends on that tick.
  range.low = std::floor(low / range.step + 1e-6) * range.step;
  range.high = std::ceil(high / range.step - 1e-6) * range.step;
  if (range.high <= range.low) range.high = range.low + range.step;
  return range;
}

}  // namespace simhost::pictures
