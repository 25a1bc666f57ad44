// The flight seen from above, north up: the runways, the launch's circuit
// points, the thermals, the glider's and the tow aircraft's tracks, where the
// glider circled in each climb with its gain and average climb, and the
// moments of the launch, with a grid, a scale bar and a north arrow.
// Distances run from the first runway's first end.
#pragma once

#include <ostream>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::pictures {

// Writes a complete SVG document. Values that are not finite are left out;
// the user's aircraft always exists, so its present flag is not consulted.
void WriteFlightMap(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out);

}  // namespace simhost::pictures
