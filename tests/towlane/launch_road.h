// The launch road through the reference host: the shipped host files, an
// airfield with one runway, the user's glider behind the runway's start, and
// the user's actions of a whole aerotow.
#pragma once

#include <string>
#include <vector>

#include "host/host.h"
#include "host/pilot/user_pilot.h"

namespace towlane_road {

inline constexpr double kFieldElevation = 500.0;
inline constexpr double kFrameSeconds = 1.0 / 30.0;
inline constexpr double kUserSize = 0.2;  // a 200 ft rope

// Copies "Towlane.win" and "buddy_gglider0.boy" from the repository's host
// folder into the current one.
void CopyHostFiles();

// An airfield whose runway runs north from (0, 0); the user's glider at rest
// 2 units south of it, facing north.
void BuildAirfield(host::Host& host);

// Steps one frame with the pilot at the controls; returns the status texts
// the frame showed.
std::vector<std::string> Frame(host::Host& host, host::pilot::UserPilot& pilot);

}  // namespace towlane_road
