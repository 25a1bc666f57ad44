// Where the launch laid out its circuit, for the map: worked out from the
// tow aircraft frame by frame, since the record keeps only some frames of a
// long flight.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "tools/simhost/record/flight_record.h"

namespace simhost::flight {

// The launch lays out its circuit from the runway end the tow aircraft
// starts on: the touchdown point 2.25 arc-seconds along the runway, the base
// point 75 back and 25 to the side it flies its circuit on.
class CircuitWatch {
 public:
  void See(const record::AircraftSample& tug) {
    if (!tug.present) return;
    if (!touchdown_) {
      const double h = tug.headingRadians;
      touchdown_ = Along(tug.position, h, 2.25);
      const record::MapPoint back = Along(tug.position, h, -75.0);
      left_ = Along(back, h + std::numbers::pi / 2.0, -25.0);
      right_ = Along(back, h - std::numbers::pi / 2.0, -25.0);
    }
    toLeft_ = std::min(toLeft_, std::hypot(tug.position.x - left_.x, tug.position.y - left_.y));
    toRight_ = std::min(toRight_, std::hypot(tug.position.x - right_.x, tug.position.y - right_.y));
  }
  void AddTo(record::FlightRecord& r) const {
    if (!touchdown_) return;
    r.touchdownPoint = touchdown_;
    // The side is the launch's own random choice: take the one its track came nearer to.
    r.basePoint = toLeft_ <= toRight_ ? left_ : right_;
  }

 private:
  static record::MapPoint Along(record::MapPoint p, double heading, double distance) {
    p.x += distance * std::cos(heading);
    p.y += distance * std::sin(heading);
    return p;
  }
  std::optional<record::MapPoint> touchdown_;
  record::MapPoint left_, right_;
  double toLeft_ = INFINITY, toRight_ = INFINITY;
};

}  // namespace simhost::flight
