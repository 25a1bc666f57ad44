// A flight read from an IGC log as simhost's own flight record, so that the
// analysis and the replay page take it as they take a flown scenario's.
//
// The flat world is anchored at the log's first fix (x north, y east in
// arc-seconds, as the IGC writer lays a flight on the globe, so its log
// reads back to its own track). Each fix is a sample of the glider alone:
// no tow aircraft, no needle, no airspeed, no thermals or weather. What a
// recorder does not log is worked out from the fixes: the heading and the
// ground speed from the track, the vertical speed from the altitudes, the
// field's elevation from the first fix, the takeoff and the touchdown from
// the height and the speed. A recorder that logs every few seconds has its
// gaps (up to 10 s) filled with a sample a second between its fixes, so the
// analysis sees its turns as it sees a one-second log's.
#pragma once

#include <optional>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/igc/igc_file.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::igc {

struct LoggedFlight {
  record::FlightRecord record;
  // When the glider left the ground: a log does not tell a tow from free
  // flight, so the flight is analysed as free from here.
  std::optional<record::Moment> takeoff;
};

// The declared task's zones, which a declaration does not give: a start
// line, turnpoint cylinders and a finish ring of these sizes.
inline constexpr double kStartLineMetres = 2000.0;  // each side of the start
inline constexpr double kTurnpointMetres = 500.0;
inline constexpr double kFinishRingMetres = 3000.0;

// Throws IgcError for a log the flat world cannot hold (fixes beyond 80° of
// latitude).
LoggedFlight FlightOfLog(const IgcFlight& log);

// The analysis of the flight as free from its takeoff; the phases of the
// record's samples set from it (circling in its climbs).
analysis::FlightAnalysis AnalyseLoggedFlight(LoggedFlight& flight);

}  // namespace simhost::igc
