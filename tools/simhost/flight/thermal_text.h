// Reading thermara's text of thermal centres: "x y " for each of its three
// slots, "0 0 " for an empty one.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "frame/records.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::flight {

// The slots the text names, in order; items that do not read as numbers end it.
std::array<record::ThermalSample, 3> ReadThermalText(std::string_view text);

// The active centre horizontally nearest to `from`, if any.
std::optional<frame::Position> NearestThermal(const std::array<record::ThermalSample, 3>& thermals,
                                              const frame::Position& from);

}  // namespace simhost::flight
