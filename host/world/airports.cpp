/*
 * Stores airports beside linked runway records built from them, and finds the one nearest a
 * position. Add appends to both vectors together, so one index serves an airport and its records.
 * Nearest and FillNearest share one linear search; the second hands out a pointer to records still
 * owned here.
 */
#include "host/world/airports.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "host/world/geometry.h"

namespace host::world {
namespace {

frame::RunwayEnd EndRecord(const RunwayEndDefinition& given) {
  // Fields not assigned below stay zero.
  frame::RunwayEnd end{};
  end.headingDegrees = given.headingDegrees;
  end.position = given.position;
  return end;
}

// Needs at least one runway, since front() of an empty vector is undefined; NearestIndex skips
// such airports before calling.
frame::Position ReferencePoint(const Airport& airport) {
  const RunwayDefinition& runway = airport.runways.front();
  return {(runway.first.position.x + runway.second.position.x) / 2.0,
          (runway.first.position.y + runway.second.position.y) / 2.0,
          (runway.first.position.altitude + runway.second.position.altitude) / 2.0};
}

}  // namespace

void Airports::Add(Airport airport) {
  std::unique_ptr<frame::RunwayRecord[]> list;
  const std::size_t count = airport.runways.size();
  if (count != 0) {
    list = std::make_unique<frame::RunwayRecord[]>(count);  // value-initialised: every byte zero
    for (std::size_t i = 0; i < count; ++i) {
      frame::RunwayRecord& record = list[i];
      record.kind = airport.runways[i].kind;
      record.first = EndRecord(airport.runways[i].first);
      record.second = EndRecord(airport.runways[i].second);
      record.next = i + 1 < count ? &list[i + 1] : nullptr;
    }
  }
  // Moved only now, because the loop above still reads the airport's runways.
  airports_.push_back(std::move(airport));
  runwayLists_.push_back(std::move(list));
}

std::ptrdiff_t Airports::NearestIndex(const frame::Position& near, double searchRadiusFeet) const {
  std::ptrdiff_t nearest = -1;
  double nearestFeet = 0.0;
  for (std::size_t i = 0; i < airports_.size(); ++i) {
    if (airports_[i].runways.empty()) continue;
    const double feet = HorizontalDistanceFeet(near, ReferencePoint(airports_[i]));
    // Written so that NaN distances and radii never match.
    if (!(feet <= searchRadiusFeet)) continue;
    // The first match is taken whatever its distance, as nearestFeet means nothing until then. The
    // strict comparison keeps the earlier airport on a tie.
    if (nearest < 0 || feet < nearestFeet) {
      nearest = static_cast<std::ptrdiff_t>(i);
      nearestFeet = feet;
    }
  }
  return nearest;
}

const Airport* Airports::Nearest(const frame::Position& near, double searchRadiusFeet) const {
  const std::ptrdiff_t index = NearestIndex(near, searchRadiusFeet);
  return index < 0 ? nullptr : &airports_[static_cast<std::size_t>(index)];
}

bool Airports::FillNearest(const frame::Position& near, frame::AirportRecord* out, double searchRadiusFeet) const {
  if (out == nullptr) return false;
  const std::ptrdiff_t index = NearestIndex(near, searchRadiusFeet);
  if (index < 0) return false;
  const std::size_t i = static_cast<std::size_t>(index);
  const std::string& ident = airports_[i].ident;
  // Clearing the whole field removes the tail of a longer ident left from before and supplies the
  // terminating NUL, since the copy below stops at least one byte short of the end.
  std::memset(out->host0, 0, sizeof out->host0);
  std::memcpy(out->host0, ident.data(), std::min(ident.size(), sizeof out->host0 - 1));
  out->runways = runwayLists_[i].get();
  return true;
}

}  // namespace host::world
