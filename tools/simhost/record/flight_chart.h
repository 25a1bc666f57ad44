// The flight over simulated time: the altitudes, the needle and the surface
// temperature in three panels sharing the time axis, with the launch's
// moments and each weather change marked across them.
#pragma once

#include <ostream>

#include "tools/simhost/record/flight_record.h"

namespace simhost::record {

// Writes a complete SVG document. Values that are not finite are left out.
void WriteFlightChart(const FlightRecord& record, std::ostream& out);

}  // namespace simhost::record
