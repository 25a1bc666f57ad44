// The summary's lines for the flight as scored from its track: the task,
// when there is one, and the contest distances of the free flight.
#pragma once

#include <cstdio>

#include "tools/simhost/analysis/flight_analysis.h"

namespace simhost::report {

void WriteScoreTable(const analysis::FlightAnalysis& analysis, std::FILE* out);

}  // namespace simhost::report
