// The replay: one HTML file that shows a flight moving, its map, barograph
// and instruments on one clock, with everything it needs inside it.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::replay {

// Writes the whole page: the map and barograph layers, the data, the page's own style and script.
// `track` is the flight thinned to at least one sample a second (every sample kept when it is
// that sparse already, as an IGC log's fixes are); `source` names what the page was made from
// ("simhost run", or the IGC file's name).
void WriteReplayPage(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis,
                     std::span<const record::FrameSample> track, std::string_view source, std::ostream& out);

}  // namespace simhost::replay
