// The chart's panels and the lines of a quantity drawn in one: a gap
// wherever the quantity has no usable value, and a few points per pixel
// column however long the flight, so spikes survive and the file stays small.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "tools/simhost/pictures/plot_scale.h"
#include "tools/simhost/pictures/svg_document.h"
#include "tools/simhost/pictures/time_axis.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::pictures {

// Beyond this a value is broken, not an altitude, a rate or a time.
inline constexpr double kLargestChartValue = 1e7;
inline bool Usable(double v) { return std::abs(v) < kLargestChartValue; }  // false for NaN too

struct ChartPanel {
  double top = 0.0;
  double height = 0.0;
  AxisRange range;
  double Y(double v) const {
    const double clamped = std::clamp(v, range.low, range.high);
    return top + (range.high - clamped) / (range.high - range.low) * height;
  }
  double Bottom() const { return top + height; }
};

// One value per sample or none (a gap in the line).
using Pick = std::optional<double> (*)(const record::FrameSample&);

std::vector<std::vector<SvgPoint>> ChartLines(const std::vector<record::FrameSample>& samples, Pick pick,
                                              const TimeAxis& time, const ChartPanel& panel);

}  // namespace simhost::pictures
