// Readers of the scenario's larger tables, beside the scenario reader:
// [terrain.land] and [task]. Every key is checked as the reader checks its own.
#pragma once

#include <filesystem>

#include "tools/simhost/scenario/land.h"
#include "tools/simhost/scenario/values.h"
#include "tools/simhost/task/task.h"

namespace simhost::scenario {

// A grid file the land names lies beside `scenarioFile`, or below its folder.
Land ReadLand(const reading::Value& land, const std::filesystem::path& scenarioFile);
task::Task ReadTask(const reading::Value& task);

}  // namespace simhost::scenario
