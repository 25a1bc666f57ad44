// The world's airports, and the host-owned runway lists plug-ins walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/records.h"
#include "host/world/geometry.h"

namespace host::world {

struct RunwayEndDefinition {
  // Points out of the runway at this end, from the other end toward this
  // one; HostConvertHeading gives the reciprocal, the heading along the
  // runway from this end.
  float headingDegrees;
  frame::Position position;
};

struct RunwayDefinition {
  std::int32_t kind;
  RunwayEndDefinition first;
  RunwayEndDefinition second;
};

struct Airport {
  std::string ident;
  std::vector<RunwayDefinition> runways;
};

class Airports {
 public:
  static constexpr double kDefaultSearchRadiusFeet = 100 * kFeetPerNauticalMile;

  // Adds the airport and builds its runway list: zero-filled records linked in
  // order, the last one's next null. The records stay where they are, unchanged,
  // for the life of this object.
  void Add(Airport airport);

  // Finds the nearest airport (see Nearest). On success writes its ident,
  // truncated and NUL-terminated, into out->host0 and the head of its runway
  // list into out->runways. Returns false, leaving *out untouched, when none is found.
  bool FillNearest(const frame::Position& near, frame::AirportRecord* out,
                   double searchRadiusFeet = kDefaultSearchRadiusFeet) const;

  // The airport whose reference point, the midpoint of its first runway, lies
  // horizontally nearest to `near` and no farther than `searchRadiusFeet`; the
  // earliest added wins a tie. Airports without runways are never found. Null if none.
  const Airport* Nearest(const frame::Position& near, double searchRadiusFeet = kDefaultSearchRadiusFeet) const;

  // In the order added.
  const std::vector<Airport>& All() const { return airports_; }

 private:
  // Index of the nearest airport, or -1.
  std::ptrdiff_t NearestIndex(const frame::Position& near, double searchRadiusFeet) const;

  std::vector<Airport> airports_;
  // One list per airport, same index; null for an airport without runways.
  // Heap arrays, so growing this vector never moves a record.
  std::vector<std::unique_ptr<frame::RunwayRecord[]>> runwayLists_;
};

}  // namespace host::world
