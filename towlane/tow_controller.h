// The per-frame step of the launch system: the glider table (selection, tow
// start, take-off roll, release, landing roll) and the tow link that couples
// the user's aircraft to glider 0.
#pragma once

#include <cstdint>

#include "towlane/launch_state.h"

namespace towlane {

// The glider the tow link pulls on, by the name the host knows it by.
inline constexpr const char* kTowGliderName = "GLD1";

// [time slice] The whole frame: site, gliders, tow link.
void TimeSlice(float seconds);

void StepGliders(std::uint8_t attach, float seconds);
void StartTow(int index);
void StepTowLink(std::uint8_t attach);

void PushState(GliderRecord& glider);
void PushAttitude(GliderRecord& glider);
// Destroys every glider's world object and gives the table back.
void RemoveGliders();

// Hours, minutes and seconds of the host's clock as seconds of the day.
std::int32_t TimeOfDaySeconds();

}  // namespace towlane
