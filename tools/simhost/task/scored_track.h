// The track a scorer reads: the free flight, from the release to the
// touchdown (or the end), one fix a second as the IGC log keeps them (the
// first sample at or past each whole second, one with a position), each on
// the globe.
#pragma once

#include <vector>

#include "tools/simhost/record/flight_record.h"
#include "tools/simhost/task/sphere.h"

namespace simhost::task {

struct Fix {
  double seconds = 0.0;  // simulated
  double latitude = 0.0, longitude = 0.0;
  Unit at;
};

// Empty for a flight that never came off tow.
std::vector<Fix> ScoredTrack(const record::FlightRecord& record);

// Where a point of the flat world lies on the FAI sphere, by the record's anchor.
Unit UnitOnGlobe(const record::GlobeAnchor& anchor, double x, double y);

}  // namespace simhost::task
