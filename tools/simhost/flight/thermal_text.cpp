/*
 * Reads thermal positions from text into three slots and writes such slots as distances and
 * bearings from a landmark. ThermalsText and NearestThermal skip the slots that ReadThermalText
 * left inactive, so the array may have gaps. The writers append piece by piece after
 * DistanceAndBearing, whose count stays inside the buffer, and they need a buffer of at least one
 * character.
 */
#include "tools/simhost/flight/thermal_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "host/world/geometry.h"

namespace simhost::flight {
namespace {

// The next white-space separated number, or nothing.
std::optional<double> NextNumber(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars accepts "inf" and "nan", so the finite check refuses them; words such as "no
  // thermals" already fail as no number.
  if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

// "5.8 nm 000°" into `buffer`; the number of characters written.
int DistanceAndBearing(const frame::Position& centre, const frame::Position& from, std::span<char> buffer) {
  const frame::Position ground{centre.x, centre.y, from.altitude};
  const double miles = host::world::HorizontalDistanceFeet(from, ground) / host::world::kFeetPerNauticalMile;
  const double bearing = host::world::PolarOffsetBetween(from, ground).bearing;
  // The remainder is taken after rounding: 359.7 degrees rounds to 360 and is shown as 000.
  const long degrees = std::lround(bearing * 360.0 / host::world::kTwoPi) % 360;
  const int written = std::snprintf(buffer.data(), buffer.size(), "%.1f nm %03ld°", miles, degrees);
  // snprintf returns the length the full text needs, not what fitted. Cutting it to size minus one
  // keeps the caller's next write inside the buffer.
  return written < 0 ? 0 : std::min(written, static_cast<int>(buffer.size()) - 1);
}

}  // namespace

const char* PlaceText(const frame::Position& centre, const Landmark& from, std::span<char> buffer) {
  const int used = DistanceAndBearing(centre, from.where, buffer);
  std::snprintf(buffer.data() + used, buffer.size() - static_cast<std::size_t>(used), " from %s", from.name);
  return buffer.data();
}

const char* ThermalsText(const std::array<record::ThermalSample, 3>& thermals, const Landmark& from,
                         std::span<char> buffer) {
  std::size_t used = 0;
  for (const record::ThermalSample& t : thermals) {
    if (!t.active) continue;
    if (used > 0) used += static_cast<std::size_t>(std::snprintf(buffer.data() + used, buffer.size() - used, ", "));
    // The separator's count can pass the end too: with used at size - 1 it adds 2, and this brings
    // it back before subspan.
    used = std::min(used, buffer.size() - 1);
    used += static_cast<std::size_t>(DistanceAndBearing({t.x, t.y, 0.0}, from.where, buffer.subspan(used)));
  }
  if (used == 0) {
    std::snprintf(buffer.data(), buffer.size(), "none");
  } else {
    std::snprintf(buffer.data() + used, buffer.size() - used, " from %s", from.name);
  }
  return buffer.data();
}

std::array<record::ThermalSample, 3> ReadThermalText(std::string_view text) {
  std::array<record::ThermalSample, 3> slots{};
  for (record::ThermalSample& slot : slots) {
    const std::optional<double> x = NextNumber(text);
    const std::optional<double> y = x ? NextNumber(text) : std::nullopt;
    if (!y) break;
    // Zero for both numbers means no thermal in the slot, so "12 30 0 0 -4 7" leaves slots 0 and 2
    // active and slot 1 inactive.
    slot = {*x != 0.0 || *y != 0.0, *x, *y};
  }
  return slots;
}

double ThermalRadiusFeet(host::files::StreamTable& streams, frame::StreamRecord* stream) {
  // thermara's own default, in its single precision.
  float radiusMiles = 0.5f;
  if (stream != nullptr) {
    double lift = 0.0, referenceTemperature = 0.0;
    std::int32_t ceilingBase = 0;
    // Three values come before the radius and are read only to get to it, so the order and types
    // of these reads matter.
    streams.ReadDouble(stream, &lift);
    streams.ReadDouble(stream, &referenceTemperature);
    streams.ReadInt(stream, &ceilingBase);
    streams.ReadFloat(stream, &radiusMiles);
  }
  return radiusMiles * 6076.0f;
}

std::optional<frame::Position> NearestThermal(const std::array<record::ThermalSample, 3>& thermals,
                                              const frame::Position& from) {
  std::optional<frame::Position> nearest;
  double best = 0.0;
  for (const record::ThermalSample& t : thermals) {
    if (!t.active) continue;
    const frame::Position centre{t.x, t.y, 0.0};
    const double distance = host::world::HorizontalDistanceFeet(from, centre);
    // On equal distances the earlier slot stays.
    if (!nearest || distance < best) {
      nearest = centre;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace simhost::flight
