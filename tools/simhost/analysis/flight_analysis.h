// A flight read as glider pilots read it: its climbs found from the circling
// in the recorded track, the glides between them, and the flight's totals.
// Only the track and the moments the record keeps are used, so any recorded
// flight can be analysed the same way.
#pragma once

#include <optional>
#include <vector>

#include "tools/simhost/analysis/task_figures.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::analysis {

// The smoothed turn rate at or above this for kCirclingStartSeconds starts a
// climb; below it for kCirclingEndSeconds ends one. The two spans keep a
// wobble in one climb from splitting it in two.
inline constexpr double kCirclingTurnDegreesPerSecond = 4.0;
inline constexpr double kCirclingStartSeconds = 15.0;
inline constexpr double kCirclingEndSeconds = 10.0;
// The turn rate at a moment is the heading's change from this long before it
// to this long after it.
inline constexpr double kTurnRateHalfWindowSeconds = 1.0;

enum class Turn { kLeft, kRight };
const char* TurnName(Turn turn);

// A thermal that thermara reported where the glider circled.
struct ReportedThermal {
  double x = 0.0;  // its centre, arc-seconds
  double y = 0.0;
  double distanceFeet = 0.0;  // from the middle of the circling
};

struct Climb {
  double startSeconds = 0.0;
  double endSeconds = 0.0;
  double entryFeet = 0.0;
  double exitFeet = 0.0;
  double gainFeet = 0.0;
  double durationSeconds = 0.0;
  double averageClimbKnots = 0.0;
  double averageClimbFpm = 0.0;
  Turn turn = Turn::kRight;
  std::optional<ReportedThermal> thermal;
};

// A stretch of free flight without circling: from release or a climb's end
// to the next climb or the touchdown.
struct Cruise {
  double startSeconds = 0.0;
  double endSeconds = 0.0;
  double distanceNauticalMiles = 0.0;  // along the track
  double heightLostFeet = 0.0;         // negative when it gained
  double speedKnots = 0.0;             // over the ground
  std::optional<double> glideRatio;    // none when it lost no height
};

struct Landing {
  double seconds = 0.0;
  record::MapPoint where;
  double runwayDistanceFeet = 0.0;  // from the nearest runway's centre line; 0 on it
};

struct FlightAnalysis {
  std::optional<double> towSeconds;  // attach to release
  std::optional<double> releaseFeet;
  std::optional<double> releaseAboveFieldFeet;
  std::vector<Climb> climbs;
  std::vector<Cruise> cruises;
  double freeFlightSeconds = 0.0;  // release to touchdown, or to the end
  double circlingSeconds = 0.0;
  double circlingShare = 0.0;  // of the free flight, 0 to 1
  // The gain of the climbs that gained over their time: circling that lost
  // height, such as a spiral down to the circuit, is listed with the climbs
  // but would make the flight's thermals read weaker than they were.
  double averageClimbKnots = 0.0;
  double averageClimbFpm = 0.0;
  double distanceNauticalMiles = 0.0;  // along the track while airborne
  double highestFeet = 0.0;
  double airborneSeconds = 0.0;  // leaving the ground to the touchdown, or to the end
  std::optional<Landing> landing;
  std::optional<TaskAnalysis> task;        // the record's task, as flown
  std::optional<ContestAnalysis> contest;  // the free flight's contest distances
};

FlightAnalysis AnalyseFlight(const record::FlightRecord& record);

}  // namespace simhost::analysis
