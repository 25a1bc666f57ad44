// The colours both pictures give the same things, so a reader matches the
// map's tracks to the chart's lines at a glance.
#pragma once

namespace simhost::record {

inline constexpr const char* kGliderColour = "#0060b0";
inline constexpr const char* kTugColour = "#d62728";

}  // namespace simhost::record
