/*
 * Steps are handed out strictly in list order: one cursor marks the step that waits, and a call
 * either hands it over and moves the cursor or leaves it waiting. The time of the last taken step
 * serves relative delays, while the greatest height seen since then serves only the closing
 * report.
 */
#include "tools/simhost/flight/timeline.h"

#include <cmath>

namespace simhost::flight {

const scenario::Step* Timeline::TakeReady(double simSeconds, double userAboveFieldFeet) {
  if (next_ >= steps_.size()) return nullptr;
  const scenario::Step& step = steps_[next_];
  // Recorded before the conditions are tested, so frames on which the step stays blocked count
  // towards the reported height too.
  if (!highestFeet_ || userAboveFieldFeet > *highestFeet_) highestFeet_ = userAboveFieldFeet;
  if (step.atSeconds && simSeconds < *step.atSeconds) return nullptr;
  // After a step taken at 100 s, a delay of 30 holds this one back until 130 s; the first step
  // counts from zero.
  if (step.afterSeconds && simSeconds - lastTaken_ < *step.afterSeconds) return nullptr;
  if (step.aboveFieldFeet && !(userAboveFieldFeet > *step.aboveFieldFeet)) return nullptr;
  ++next_;
  lastTaken_ = simSeconds;
  highestFeet_.reset();
  return &step;
}

std::string Timeline::Waiting(double simSeconds) const {
  if (next_ >= steps_.size()) return {};
  const scenario::Step& step = steps_[next_];
  std::string what;
  const auto add = [&](const std::string& condition) { what += (what.empty() ? "" : " and ") + condition; };
  const auto seconds = [](double s) { return std::to_string(std::lround(s)) + " s"; };
  if (step.atSeconds) add("at " + seconds(*step.atSeconds) + " (the flight ended at " + seconds(simSeconds) + ")");
  if (step.afterSeconds) {
    add("after " + seconds(*step.afterSeconds) + " (the flight ended " + seconds(simSeconds - lastTaken_) + " after " +
        (next_ == 0 ? std::string("its start") : steps_[next_ - 1].where) + ")");
  }
  if (step.aboveFieldFeet) {
    const std::string reached =
        highestFeet_ ? "the glider reached " + std::to_string(std::lround(*highestFeet_)) + " ft above the field"
                     : "the flight ended first";
    add("above_field " + std::to_string(std::lround(*step.aboveFieldFeet)) + " ft (" + reached + ")");
  }
  if (what.empty()) what = "its turn (the flight ended first)";
  // With five steps and the cursor at 2, two steps come after the waiting one.
  const std::size_t after = steps_.size() - next_ - 1;
  if (after > 0) what += "; " + std::to_string(after) + (after == 1 ? " step after it" : " steps after it") + " not taken";
  return step.where + " was still waiting: " + what;
}

}  // namespace simhost::flight
