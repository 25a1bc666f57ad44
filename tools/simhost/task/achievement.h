// What of a task a track achieved, as a scorer finds it: the start, then
// each turnpoint at the first fix in its zone after the point before, then
// the finish at its first crossing (or the first fix in its ring) after the
// last turnpoint. Of every start the track made, the one taken is the last
// from which the most of the task was flown: the last before the task was
// set out on, when it was.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "tools/simhost/task/scored_track.h"
#include "tools/simhost/task/zones.h"

namespace simhost::task {

struct Achievement {
  // The fix that achieved each zone, from the start on, as far as the task
  // was flown: empty when it never started; every zone's when it finished.
  std::vector<std::size_t> fixes;
  bool Finished(std::size_t zones) const { return fixes.size() == zones; }
};

Achievement Achieve(std::span<const ObservationZone> zones, std::span<const Fix> track);

}  // namespace simhost::task
