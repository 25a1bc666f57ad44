// The flight's analysis as the summary prints it: the totals, then a table
// of the climbs and one of the glides between them.
#pragma once

#include <cstdio>

#include "tools/simhost/analysis/flight_analysis.h"

namespace simhost::report {

void WriteAnalysisTable(const analysis::FlightAnalysis& a, std::FILE* out);

}  // namespace simhost::report
