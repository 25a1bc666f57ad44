// The summary printed after a flight and kept beside its pictures.
#pragma once

#include <cstdio>

#include "tools/simhost/flight/flight.h"

namespace simhost::report {

void WriteSummary(const flight::FlightResult& result, std::FILE* out);

}  // namespace simhost::report
