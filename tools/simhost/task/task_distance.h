// A task's distance: the legs between its points' centres on the FAI
// sphere, start to finish, whatever the zones.
#pragma once

#include <vector>

#include "tools/simhost/record/map_units.h"
#include "tools/simhost/task/task.h"

namespace simhost::task {

// Each leg's length, metres.
std::vector<double> LegMetres(const Task& task, const record::GlobeAnchor& anchor);

}  // namespace simhost::task
