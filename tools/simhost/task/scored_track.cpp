/*
 * Reduces a flight's samples to the fixes a scorer reads, and puts points of the flat world on the
 * sphere. One pass compares each sample with a moving threshold, so the samples must be in time
 * order: the first one past the touchdown ends it.
 */
#include "tools/simhost/task/scored_track.h"

#include <cmath>
#include <limits>

#include "tools/simhost/record/igc_log.h"

namespace simhost::task {

Unit UnitOnGlobe(const record::GlobeAnchor& anchor, double x, double y) {
  const record::GlobePoint p = record::OnGlobe(anchor, x, y);
  return UnitOf(p.latitude, p.longitude);
}

std::vector<Fix> ScoredTrack(const record::FlightRecord& record) {
  std::vector<Fix> track;
  if (!record.release) return track;
  const double from = record.release->simSeconds;
  const double to = record.userTouchdown ? record.userTouchdown->simSeconds : std::numeric_limits<double>::infinity();
  double next = std::ceil(from);
  for (const record::FrameSample& s : record.samples) {
    if (!s.user.present || !std::isfinite(s.simSeconds) || s.simSeconds < next) continue;
    if (s.simSeconds > to) break;
    // A broken position is no fix; the next sample stands for the second.
    if (!std::isfinite(s.user.position.x) || !std::isfinite(s.user.position.y)) continue;
    const record::GlobePoint p = record::OnGlobe(record.anchor, s.user.position.x, s.user.position.y);
    track.push_back({s.simSeconds, p.latitude, p.longitude, UnitOf(p.latitude, p.longitude)});
    // Counted from the sample, not from the old threshold: after a gap that ends at 20.3 the next
    // fix is due at 21, not at the seconds missed.
    next = std::floor(s.simSeconds) + 1.0;
  }
  return track;
}

}  // namespace simhost::task
