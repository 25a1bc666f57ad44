// The launch site: the runway reference and heading from the nearest
// airport, the circuit points, and the glider and pilot tables with one
// world object per glider, rebuilt whenever the glider count changes.
#pragma once

#include <cstdint>
#include <utility>

#include "frame/records.h"

namespace towlane {

inline constexpr const char* kModelFile = "buddy_gglider0.boy";

void ApplyGliderCount(std::uint16_t count);
void FindRunway();
void ShuffleModels();
void RebuildGliderTable();
void PlaceGliders();
void ComputeCircuitPoints();
void ResetPilots();

// (first + distance cos heading, second + distance sin heading).
std::pair<double, double> OffsetAlongHeading(double first, double second, double heading, double distance);

// The end of a runway that becomes the reference, for a user heading in
// radians: true for the first end.
bool TakesFirstEnd(double userHeadingRadians, float firstEndHeadingDegrees);

}  // namespace towlane
