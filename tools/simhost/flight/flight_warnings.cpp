#include "tools/simhost/flight/flight_warnings.h"

#include <algorithm>
#include <cstdio>

namespace simhost::flight {
namespace {

// A number of seconds or frames as the console writes them: "3600", "25.5".
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

std::string FrameRateWarning(double frameRate) {
  return "the frame rate is " + Figure(frameRate) +
         " frames per second, far from 60: the plug-ins lift the glider, turn the gliders and move the needle by a "
         "fixed step each frame, so its climbs and turns are not those of the add-on at 60";
}

// The first step that can never be taken, and why; nothing when each can.
std::string NeverTaken(const scenario::Scenario& scenario, std::size_t* index) {
  const double end = scenario.durationSeconds;
  // A step is taken no earlier than the one before it, and `after` counts
  // from the moment the one before was taken (from the start for the first).
  double earliest = 0.0;
  for (std::size_t i = 0; i < scenario.timeline.size(); ++i) {
    const scenario::Step& step = scenario.timeline[i];
    const double previous = earliest;
    if (step.atSeconds) earliest = std::max(earliest, *step.atSeconds);
    if (step.afterSeconds) earliest = std::max(earliest, previous + *step.afterSeconds);
    // Steps are taken before each frame, the last at a time short of the end.
    if (earliest < end) continue;
    *index = i;
    const std::string flightEnd = "the flight's end at " + Figure(end) + " s";
    if (step.atSeconds && *step.atSeconds >= end) {
      return step.where + " is due at " + Figure(*step.atSeconds) + " s, at or after " + flightEnd +
             ": it never happens";
    }
    const std::string from =
        i == 0 ? "the start,"
               : scenario.timeline[i - 1].where + ", taken at " + Figure(previous) + " s at the earliest,";
    return step.where + " comes " + Figure(*step.afterSeconds) + " s after " + from + " so not before " +
           Figure(earliest) + " s, at or after " + flightEnd + ": it never happens";
  }
  return {};
}

}  // namespace

std::vector<std::string> FlightWarnings(const scenario::Scenario& scenario) {
  std::vector<std::string> warnings;
  if (!(scenario.frameRate >= kLowestFairFrameRate && scenario.frameRate <= kHighestFairFrameRate)) {
    warnings.push_back(FrameRateWarning(scenario.frameRate));
  }
  std::size_t index = 0;
  const std::string never = NeverTaken(scenario, &index);
  if (never.empty()) return warnings;
  warnings.push_back(never);
  const std::size_t behind = scenario.timeline.size() - index - 1;
  if (behind == 1) {
    warnings.push_back(scenario.timeline[index + 1].where + " waits for " + scenario.timeline[index].where +
                       ", so it never happens either");
  } else if (behind > 1) {
    warnings.push_back(scenario.timeline[index + 1].where + " to " + scenario.timeline.back().where + " wait for " +
                       scenario.timeline[index].where + ", so they never happen either");
  }
  return warnings;
}

}  // namespace simhost::flight
