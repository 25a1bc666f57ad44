// Each plug-in's time per frame, as the host metered it over a flight.
#pragma once

#include <cstdio>
#include <vector>

#include "host/time_meter.h"

namespace simhost::report {

// A frame at 60 Hz, the rate the host's platform aims for.
inline constexpr double kFrameBudgetMicroseconds = 1e6 / 60.0;

// A header and one line per plug-in: minimum, mean and maximum in µs, then
// the mean and the maximum as a share of a 60 Hz frame.
void WriteTimeReport(const std::vector<host::TimeMeter::Figures>& figures, std::FILE* out);

}  // namespace simhost::report
