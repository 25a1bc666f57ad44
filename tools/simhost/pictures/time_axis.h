// The chart's time axis: from the start of the flight to its end, in minutes
// up to two hours and in hours beyond, ticked at round values of that unit.
#pragma once

#include <vector>

namespace simhost::pictures {

struct TimeAxis {
  double startSeconds = 0.0;
  double endSeconds = 60.0;
  double left = 0.0;  // the pixels the start and the end fall on
  double right = 1.0;
  double unitSeconds = 60.0;  // 60 for minutes, 3600 for hours
  double step = 1.0;          // between ticks, in the unit

  // The pixel of a moment, held to the axis.
  double X(double seconds) const;
  // The round values of the unit from the start to the end.
  std::vector<double> Ticks() const;
  // Decimals a tick label needs to show the step.
  int Decimals() const;
  const char* UnitName() const { return unitSeconds == 60.0 ? "min" : "h"; }
};

// A span shorter than a minute, or one that cannot be read, is drawn as the
// minute from its start.
TimeAxis ChooseTimeAxis(double startSeconds, double endSeconds, double left, double right);

}  // namespace simhost::pictures
