// The user's timeline: steps taken one after another, each on the first
// frame at which its conditions hold.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::flight {

class Timeline {
 public:
  explicit Timeline(const std::vector<scenario::Step>& steps) : steps_(steps) {}

  // The next step if its conditions hold now; it counts as taken.
  const scenario::Step* TakeReady(double simSeconds, double userAboveFieldFeet);
  std::size_t Taken() const { return next_; }
  // The step still waiting at `simSeconds`, the flight's end, and for what,
  // with what the flight reached; empty when every step was taken.
  std::string Waiting(double simSeconds) const;

 private:
  const std::vector<scenario::Step>& steps_;
  std::size_t next_ = 0;
  double lastTaken_ = 0.0;
  std::optional<double> highestFeet_;  // above the field since the step before was taken
};

}  // namespace simhost::flight
