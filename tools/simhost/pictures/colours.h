// The colours both pictures give the same things, so a reader matches the
// map's tracks to the chart's lines at a glance.
#pragma once

namespace simhost::pictures {

inline constexpr const char* kGliderColour = "#0060b0";
inline constexpr const char* kTugColour = "#d62728";
inline constexpr const char* kClimbColour = "#2e8b2e";
inline constexpr const char* kTaskColour = "#b8408a";
inline constexpr const char* kThermalColour = "#e69f00";

}  // namespace simhost::pictures
