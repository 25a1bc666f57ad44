#pragma once
#include <ostream>
#include "tools/simhost/record/flight_record.h"
namespace simhost::record { void WriteFlightChart(const FlightRecord&, std::ostream&); }
