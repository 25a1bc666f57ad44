#include "tools/simhost/flight/climb_watch.h"

#include <algorithm>

#include "host/world/geometry.h"

namespace simhost::flight {
namespace {

bool SameCentre(const record::ThermalSample& a, const record::ThermalSample& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

const record::ThermalSample* ClimbWatch::ColumnOver(const std::array<record::ThermalSample, 3>& thermals,
                                                    const frame::Position& where) const {
  const record::ThermalSample* nearest = nullptr;
  double nearestFeet = 0.0;
  for (const record::ThermalSample& t : thermals) {
    if (!t.active) continue;
    const double feet = host::world::HorizontalDistanceFeet(where, frame::Position{t.x, t.y, 0.0});
    if (feet <= radiusFeet_ && (nearest == nullptr || feet < nearestFeet)) {
      nearest = &t;
      nearestFeet = feet;
    }
  }
  return nearest;
}

ClimbWatch::Event ClimbWatch::Look(const std::array<record::ThermalSample, 3>& thermals, const frame::Position& where,
                                   bool free) {
  const record::ThermalSample* column = free ? ColumnOver(thermals, where) : nullptr;
  if (column == nullptr) {
    if (!inside_) return Event::kNone;
    inside_ = false;
    return Event::kLeft;
  }
  const record::ThermalSample centre = *column;
  if (inside_ && !SameCentre(centre, current_)) inside_ = false;  // straight into the next column
  if (!inside_) {
    inside_ = true;
    current_ = centre;
    entryAltitude_ = where.altitude;
    lowest_ = where.altitude;
    currentUsed_ = std::any_of(used_.begin(), used_.end(), [&](const auto& u) { return SameCentre(u, centre); });
    return Event::kEntered;
  }
  // A climb counts from where the glider entered; it may pause while the
  // glider circles through weaker air, and ends when it leaves.
  const double gained = where.altitude - entryAltitude_;
  best_ = std::max(best_, gained);
  // Used once it has climbed that much from the lowest it sank to in the
  // column: a glider often reaches the core below where it came in.
  lowest_ = std::min(lowest_, where.altitude);
  if (!currentUsed_ && where.altitude - lowest_ >= kUsedClimbFeet) {
    currentUsed_ = true;
    used_.push_back(centre);
    return Event::kUsed;
  }
  return Event::kNone;
}

}  // namespace simhost::flight
