#include "tools/simhost/task/achievement.h"

namespace simhost::task {
namespace {

// The task flown on from the start at fix `start`, each zone at the first
// step after the one before that achieves it.
Achievement FlownFrom(std::span<const ObservationZone> zones, std::span<const Fix> track, std::size_t start) {
  Achievement a{{start}};
  for (std::size_t i = start + 1; i < track.size() && a.fixes.size() < zones.size(); ++i) {
    if (Achieved(zones[a.fixes.size()], track[i - 1].at, track[i].at)) a.fixes.push_back(i);
  }
  return a;
}

}  // namespace

Achievement Achieve(std::span<const ObservationZone> zones, std::span<const Fix> track) {
  Achievement best;
  if (zones.empty()) return best;
  for (std::size_t i = 1; i < track.size(); ++i) {
    if (!Achieved(zones[0], track[i - 1].at, track[i].at)) continue;
    Achievement flown = FlownFrom(zones, track, i);
    if (flown.fixes.size() >= best.fixes.size()) best = std::move(flown);
  }
  return best;
}

}  // namespace simhost::task
