/*
 * Lays a span of time onto a stretch of pixels and finds its round ticks. ChooseTimeAxis sets the
 * span, unit and step together. X takes seconds while Ticks returns values in the chosen unit, so
 * a tick must be multiplied by unitSeconds before it goes to X.
 */
#include "tools/simhost/pictures/time_axis.h"

#include <algorithm>
#include <cmath>

#include "tools/simhost/pictures/plot_scale.h"

namespace simhost::pictures {
namespace {

constexpr double kLongestInMinutes = 2 * 3600.0;
constexpr int kTicks = 10;  // about as many as the axis shows
constexpr int kMostTicks = 1000;

}  // namespace

double TimeAxis::X(double seconds) const {
  const double t = std::clamp(seconds, startSeconds, endSeconds);
  // ChooseTimeAxis makes the span at least a minute, so an axis from it does not divide by zero
  // here.
  return left + (t - startSeconds) / (endSeconds - startSeconds) * (right - left);
}

std::vector<double> TimeAxis::Ticks() const {
  std::vector<double> ticks;
  const double start = startSeconds / unitSeconds, end = endSeconds / unitSeconds;
  // A moment a hair before or past a round value still gets its tick.
  const double slack = 1e-6 * step;
  // A start at 130 s is 2.17 min, so with a step of 1 the first tick is 3.
  const double first = std::ceil((start - slack) / step);
  for (int i = 0; i <= kMostTicks; ++i) {
    const double value = (first + i) * step;
    if (value > end + slack) break;
    ticks.push_back(value);
  }
  return ticks;
}

int TimeAxis::Decimals() const {
  if (step >= 1.0) return 0;
  return static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

TimeAxis ChooseTimeAxis(double startSeconds, double endSeconds, double left, double right) {
  TimeAxis axis;
  if (!std::isfinite(startSeconds)) startSeconds = 0.0;
  if (!std::isfinite(endSeconds) || endSeconds < startSeconds + 60.0) endSeconds = startSeconds + 60.0;
  axis.startSeconds = startSeconds;
  axis.endSeconds = endSeconds;
  axis.left = left;
  axis.right = right;
  axis.unitSeconds = endSeconds - startSeconds <= kLongestInMinutes * (1.0 + 1e-6) ? 60.0 : 3600.0;
  // A flight of 45 minutes asks for a step of 4.5 and gets 5.
  axis.step = NiceStep((endSeconds - startSeconds) / axis.unitSeconds / kTicks);
  return axis;
}

}  // namespace simhost::pictures
