// Scoring the flight from its track (task_figures.h tells the figures).
#pragma once

#include <optional>
#include <vector>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/analysis/task_figures.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::analysis {

// None without a task. `climbs`: the flight's, found in its track.
std::optional<TaskAnalysis> AnalyseTask(const record::FlightRecord& record, const std::vector<Climb>& climbs);
// None without a free flight.
std::optional<ContestAnalysis> AnalyseContest(const record::FlightRecord& record);

}  // namespace simhost::analysis
