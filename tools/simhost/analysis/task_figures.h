// The flight scored as a contest scorer scores it, from the track alone
// (tools/simhost/task): the task's achievement when the record has a task,
// and the contest distances of every free flight. Distances in kilometres
// on the FAI sphere, speeds in kilometres an hour, as contests give them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace simhost::analysis {

// A fix of the track a figure is measured at.
struct ScoredPoint {
  double seconds = 0.0;
  double latitude = 0.0, longitude = 0.0;
};

struct TaskLeg {
  std::string from, to;                            // the points' names
  double distanceKm = 0.0;                         // between their centres
  std::optional<double> startSeconds, endSeconds;  // the achievements it is flown between
  std::optional<double> speedKmh;
  // The climbs that began on the leg, and their average where they gained.
  int climbs = 0;
  double averageClimbKnots = 0.0;
  double averageClimbFpm = 0.0;
};

struct TaskAnalysis {
  double distanceKm = 0.0;  // start to finish through the turnpoints' centres
  std::optional<double> startSeconds, finishSeconds;
  // Each turnpoint's achievement, in order, as far as the task was flown.
  std::vector<double> turnpointSeconds;
  bool finished = false;
  std::optional<double> speedKmh;  // the task's distance over the time from start to finish
  // The legs flown in full, and of the next the way made good toward its
  // end (its length less the least distance to its end from a later fix).
  double flownKm = 0.0;
  std::vector<TaskLeg> legs;
};

struct ContestRoute {
  double distanceKm = 0.0;          // scored
  std::vector<ScoredPoint> points;  // start, turnpoints, finish
};

struct ContestTriangle {
  double distanceKm = 0.0;  // the perimeter less the gap
  double perimeterKm = 0.0;
  double gapKm = 0.0;
  std::vector<ScoredPoint> points;  // start, three turnpoints, finish
  std::optional<double> atMostKm;   // when the search stopped before proving it the best
};

struct ContestAnalysis {
  std::optional<ContestRoute> freeDistance;
  std::optional<ContestTriangle> flatTriangle;
  std::optional<ContestTriangle> faiTriangle;
};

}  // namespace simhost::analysis
