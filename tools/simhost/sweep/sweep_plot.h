// A sweep's plot: one figure of the runs' summaries against each swept
// setting, a panel per setting, the mean over the calendar seeds joined by a
// line and a bar from the lowest seed's value to the highest. Where other
// settings are swept too, each of their combinations is a line of its own.
#pragma once

#include <iosfwd>
#include <string>

#include "tools/simhost/sweep/sweep_plan.h"
#include "tools/simhost/sweep/sweep_table.h"

namespace simhost::sweep {

// Whether any run has the figure as a number.
bool HasNumber(const Table& table, const std::string& figure);

void WriteSweepPlot(const Plan& plan, const Table& table, const std::string& figure, std::ostream& out);

}  // namespace simhost::sweep
