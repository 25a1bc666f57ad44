#include "tools/simhost/flight/thermal_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "host/world/geometry.h"

namespace simhost::flight {
namespace {

// The next white-space separated number, or nothing.
std::optional<double> NextNumber(std::string_view& text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || !std::isfinite(value)) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return value;
}

}  // namespace

std::array<record::ThermalSample, 3> ReadThermalText(std::string_view text) {
  std::array<record::ThermalSample, 3> slots{};
  for (record::ThermalSample& slot : slots) {
    const std::optional<double> x = NextNumber(text);
    const std::optional<double> y = x ? NextNumber(text) : std::nullopt;
    if (!y) break;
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
    if (!nearest || distance < best) {
      nearest = centre;
      best = distance;
    }
  }
  return nearest;
}

}  // namespace simhost::flight
