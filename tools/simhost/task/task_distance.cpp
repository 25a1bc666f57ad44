/*
 * Measures a task leg by leg as great-circle distances between neighbouring centres, so a start,
 * two turnpoints and a finish give three.
 */
#include "tools/simhost/task/task_distance.h"

#include "tools/simhost/task/zones.h"

namespace simhost::task {

std::vector<double> LegMetres(const Task& task, const record::GlobeAnchor& anchor) {
  const std::vector<Unit> centres = CentresOf(task, anchor);
  std::vector<double> legs;
  for (std::size_t i = 1; i < centres.size(); ++i) legs.push_back(Metres(centres[i - 1], centres[i]));
  return legs;
}

}  // namespace simhost::task
