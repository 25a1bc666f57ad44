// The summary printed after a flight and kept beside its pictures.
#pragma once

#include <cstdio>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/flight/flight.h"

namespace simhost::report {

// `analysis`: the analysis of the result's record.
void WriteSummary(const flight::FlightResult& result, const analysis::FlightAnalysis& analysis, std::FILE* out);

}  // namespace simhost::report
