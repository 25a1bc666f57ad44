// Whether a glider at rest stands on a runway: within the runway's length
// and no farther from its centre line than half its width.
#pragma once

#include <cmath>
#include <vector>

#include "host/world/geometry.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::flight {

// Half the width a glider may come to rest off the runway's centre line
// and still count as landed on it.
inline constexpr double kRunwayHalfWidthFeet = 150.0;

inline bool OnRunway(const std::vector<record::RunwaySegment>& runways, const record::MapPoint& where) {
  for (const record::RunwaySegment& runway : runways) {
    const double ax = runway.first.x, ay = runway.first.y;
    const double dx = runway.second.x - ax, dy = runway.second.y - ay;
    const double length = std::hypot(dx, dy);
    if (length == 0.0) continue;
    const double along = ((where.x - ax) * dx + (where.y - ay) * dy) / length;
    const double across = std::abs((where.x - ax) * dy - (where.y - ay) * dx) / length;
    if (along >= 0.0 && along <= length && across * host::world::kFeetPerArcSecond <= kRunwayHalfWidthFeet) return true;
  }
  return false;
}

}  // namespace simhost::flight
