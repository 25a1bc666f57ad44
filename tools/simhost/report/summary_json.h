// The summary's figures as JSON, for programs to read: each key that holds a
// quantity names its unit (_ft, _kt, _fpm, _s, _nm, _arcsec). Its form is
// tools/simhost/summary.schema.json.
#pragma once

#include <ostream>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/flight/flight.h"

namespace simhost::report {

// `analysis`: the analysis of the result's record.
void WriteSummaryJson(const flight::FlightResult& result, const analysis::FlightAnalysis& analysis, std::ostream& out);

}  // namespace simhost::report
