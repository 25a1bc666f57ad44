// The replay's data: the flight as the page reads it, one JSON object whose
// long series are whole numbers given as differences, so that a day's
// flight stays a few megabytes.
#pragma once

#include <ostream>
#include <span>
#include <string_view>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/pictures/flight_map.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::replay {

// Positions are placed with `view`, the map layer's. "</" never appears in
// the text, so it can stand inside a <script> element as it is. Written as
// it goes, with no document held in memory.
void WriteReplayData(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis,
                     std::span<const record::FrameSample> track, const pictures::MapView& view, std::string_view title,
                     std::string_view source, std::ostream& out);

// The kind of a console line, from the word it starts with: "status",
// "message", "thermals", "weather", "host", or "note" for any other.
const char* ConsoleKind(std::string_view line);

}  // namespace simhost::replay
