// The flight over simulated time: the altitudes, the needle and the surface
// temperature in three panels sharing the time axis, each climb's stretch
// shaded with its average climb above it, and the launch's moments and each
// weather change marked across them.
#pragma once

#include <ostream>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::pictures {

// Writes a complete SVG document. Values that are not finite are left out.
void WriteFlightChart(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out);

}  // namespace simhost::pictures
