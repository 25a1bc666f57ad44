// What a scenario asks for that makes its flight mean less than it seems,
// told before it flies: a frame rate far from 60, and timeline steps that
// can never be taken.
#pragma once

#include <string>
#include <vector>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::flight {

// Outside this range of frames per second the flight is not the one the
// add-on shows at 60: the plug-ins lift the glider, turn the gliders and move
// the needle by a fixed step each frame.
inline constexpr double kLowestFairFrameRate = 50.0;
inline constexpr double kHighestFairFrameRate = 70.0;

// One sentence each, in the order found; none for a scenario that flies as
// it reads. Only what is certain: a step due at or after the flight's end
// (by its `at`, or its `after`s added up), and the steps waiting behind it.
std::vector<std::string> FlightWarnings(const scenario::Scenario& scenario);

}  // namespace simhost::flight
