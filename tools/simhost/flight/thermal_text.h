// Reading thermara's text of thermal centres: "x y " for each of its three
// slots, "0 0 " for an empty one; and showing them as a pilot reads them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "frame/records.h"
#include "host/files/streams.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::flight {

// The slots the text names, in order; items that do not read as numbers end it.
std::array<record::ThermalSample, 3> ReadThermalText(std::string_view text);

// The radius thermara works with, in feet, from its settings `stream` (open,
// nothing read yet; null when the file would not open): the fourth item,
// read as thermara reads it, each item consumed whether or not it reads. A
// file without a radius leaves thermara at its 0.5 nm; without the file no
// thermal of thermara's ever forms, so its default serves as well.
double ThermalRadiusFeet(host::files::StreamTable& streams, frame::StreamRecord* stream);

// The active centre horizontally nearest to `from`, if any.
std::optional<frame::Position> NearestThermal(const std::array<record::ThermalSample, 3>& thermals,
                                              const frame::Position& from);

// What the centres are told from: the field's reference point (the middle of
// its first runway) and its name, or the glider's start.
struct Landmark {
  frame::Position where{};
  const char* name = "the start";
};

// "5.8 nm 000° from QGLD": the distance in nautical miles and the bearing
// from the landmark, in `buffer`, which it returns.
const char* PlaceText(const frame::Position& centre, const Landmark& from, std::span<char> buffer);

// The active slots so, in slot order and the landmark named once: "6.2 nm
// 338°, 5.8 nm 000° from QGLD"; "none" when no slot is active.
const char* ThermalsText(const std::array<record::ThermalSample, 3>& thermals, const Landmark& from,
                         std::span<char> buffer);

}  // namespace simhost::flight
