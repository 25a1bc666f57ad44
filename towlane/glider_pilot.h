// The pilot of a glider in the air: chooses a manoeuvre, turns to its heading
// by fixed steps per frame, holds it, and chooses again.
#pragma once

#include <cstdint>

#include "towlane/launch_state.h"

namespace towlane {

inline constexpr double kHeadingTolerance = 0.17453292519943295;  // 10 degrees
inline constexpr double kRollOutBank = 0.04363323129985824;       // 2.5 degrees
inline constexpr float kBankLimit = 0.7853982f;                   // pi / 4
inline constexpr float kFieldCircuitHeight = 1200.0f;            // above the field: below it, the circuit

// [time slice] One frame of the pilot; `now` in whole seconds of the day.
void PilotStep(PilotRecord& pilot, std::int32_t now);

void ChooseManoeuvre(PilotRecord& pilot, std::uint8_t onTow);

// One frame of a coordinated turn; 1 when the turn has just been completed.
std::uint8_t TurnTowards(PilotRecord& pilot, double targetHeading, std::int32_t turn);

// Whether `heading`, in [0, 2 pi), lies within `tolerance` of `target`.
std::uint8_t WithinHeading(double heading, double target, double tolerance);

// 0: turn with increasing heading, for a target at most 90 degrees above the
// glider's heading; 1 otherwise.
std::int32_t TurnDirection(const GliderRecord& glider, double heading);

}  // namespace towlane
