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

// The chart's altitude panel alone, as an HTML page holds it inline for a
// replay: an <svg id="barograph"> with the glider's and the tow aircraft's
// altitudes, the field elevation, the climbs shaded with their averages above
// and the time axis (titled as a log's clock when the record is one's); its
// time axis and plot area in data- attributes
// (data-t0, data-t1 the seconds at the axis's ends, data-x0, data-x1 where
// they fall, data-top, data-bottom the plot's height), and an empty
// <g id="cursor-layer"/> on top.
void WriteBarographLayer(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis,
                         std::ostream& out);

}  // namespace simhost::pictures
