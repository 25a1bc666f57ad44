// Readers of the scenario's larger tables, beside the scenario reader:
// [terrain.land] and [task]. Every key is checked as the reader checks its own.
#pragma once

#include "tools/simhost/scenario/land.h"
#include "tools/simhost/scenario/values.h"
#include "tools/simhost/task/task.h"

namespace simhost::scenario {

Land ReadLand(const reading::Value& land);
task::Task ReadTask(const reading::Value& task);

}  // namespace simhost::scenario
