// The flight's analysis as the summary prints it: the totals, then a table
// of the climbs and one of the glides between them.
#pragma once

#include <cstdio>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::report {

// Places are told as a pilot reads them: a distance and a bearing from the
// field the record names (`record.fieldName`, `record.fieldPoint`).
void WriteAnalysisTable(const analysis::FlightAnalysis& a, const record::FlightRecord& record, std::FILE* out);

}  // namespace simhost::report
