// Round numbers for axes, grids and scale bars.
#pragma once

#include <vector>

namespace simhost::pictures {

// The smallest of 1, 2 or 5 times a power of ten that is at least `rough`
// (positive, finite); 1 otherwise.
double NiceStep(double rough);

struct AxisRange {
  double low = 0.0;
  double high = 1.0;
  double step = 1.0;
  // The multiples of the step from low to high.
  std::vector<double> Ticks() const;
  // Decimals a tick label needs to show the step.
  int Decimals() const;
};

// A range covering [low, high] that starts and ends on a round step, with
// about `ticks` steps; an empty or unreadable range widens to `minimumSpan`.
AxisRange RoundRange(double low, double high, int ticks, double minimumSpan);

}  // namespace simhost::pictures
