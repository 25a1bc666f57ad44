#include "tools/simhost/flight/timeline.h"

namespace simhost::flight {

const scenario::Step* Timeline::TakeReady(double simSeconds, double userAboveFieldFeet) {
  if (next_ >= steps_.size()) return nullptr;
  const scenario::Step& step = steps_[next_];
  if (step.atSeconds && simSeconds < *step.atSeconds) return nullptr;
  if (step.afterSeconds && simSeconds - lastTaken_ < *step.afterSeconds) return nullptr;
  if (step.aboveFieldFeet && !(userAboveFieldFeet > *step.aboveFieldFeet)) return nullptr;
  ++next_;
  lastTaken_ = simSeconds;
  return &step;
}

}  // namespace simhost::flight
