// The summary's figures as JSON, for programs to read: each key that holds a
// quantity names its unit (_ft, _kt, _fpm, _s, _nm, _arcsec). Its form is
// tools/simhost/summary.schema.json.
#pragma once

#include <ostream>

#include "tools/simhost/flight/flight.h"

namespace simhost::report {

void WriteSummaryJson(const flight::FlightResult& result, std::ostream& out);

}  // namespace simhost::report
