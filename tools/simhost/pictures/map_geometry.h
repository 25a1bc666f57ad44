// The map's plane: feet from its origin, and where they fall on the page.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "tools/simhost/pictures/svg_document.h"
#include "tools/simhost/record/flight_record.h"
#include "tools/simhost/record/map_units.h"

namespace simhost::pictures {

// Farther than this from the origin is a broken value, not a place.
inline constexpr double kFarthestFeet = 1e8;

// Feet from the origin: east to the right, north up.
struct Feet {
  double east = 0.0;
  double north = 0.0;
};

struct Box {
  double left, top, right, bottom;
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool Contains(const SvgPoint& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

class Projection {
 public:
  explicit Projection(const record::MapPoint& origin) : origin_(origin) {}
  std::optional<Feet> ToFeet(const record::MapPoint& p) const {
    const Feet f{(p.y - origin_.y) * record::kFeetPerArcSecond, (p.x - origin_.x) * record::kFeetPerArcSecond};
    // Also false for values that are not finite.
    if (!(std::abs(f.east) < kFarthestFeet && std::abs(f.north) < kFarthestFeet)) return std::nullopt;
    return f;
  }

 private:
  record::MapPoint origin_;
};

// Where the map's feet land on the page.
struct View {
  double west = 0.0, north = 0.0;  // feet at the map's top-left corner
  double scale = 1.0;              // pixels per foot
  Box area{};                      // the map's pixels
  SvgPoint ToPixel(const Feet& f) const {
    return {area.left + (f.east - west) * scale, area.top + (north - f.north) * scale};
  }
};

struct Bounds {
  double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
  bool any = false;
  void Add(const Feet& f, double radius = 0.0) {
    if (!any) {
      west = east = f.east;
      south = north = f.north;
      any = true;
    }
    west = std::min(west, f.east - radius);
    east = std::max(east, f.east + radius);
    south = std::min(south, f.north - radius);
    north = std::max(north, f.north + radius);
  }
};

}  // namespace simhost::pictures
