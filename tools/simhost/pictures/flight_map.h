// The flight seen from above, north up: the runways, the launch's circuit
// points, the thermals, the glider's and the tow aircraft's tracks, where the
// glider circled in each climb with its gain and average climb, and the
// moments of the launch, with a grid, a scale bar and a north arrow.
// Distances run from the first runway's first end.
#pragma once

#include <ostream>

#include "tools/simhost/analysis/flight_analysis.h"
#include "tools/simhost/pictures/svg_document.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::pictures {

// Writes a complete SVG document. Values that are not finite are left out;
// the user's aircraft always exists, so its present flag is not consulted.
void WriteFlightMap(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out);

// Where the map puts a place (x north, y east, arc-seconds): `east` and
// `north` its feet from the origin, then left + (east - west)·scale across and
// top + (north corner - north)·scale down.
struct MapView {
  double originX = 0.0, originY = 0.0;  // arc-seconds
  double west = 0.0, north = 0.0;       // feet, the map area's top-left corner
  double scale = 1.0;                   // pixels per foot
  double left = 0.0, top = 0.0;         // the map area's top-left, in the document's units
  SvgPoint ToPixel(double x, double y) const;
};

// The same map, as an HTML page holds it inline, without what a replay draws
// as its clock runs (the tracks, the thermals, the climbs and the moments):
// an <svg id="map"> carrying its view in data- attributes, with an empty
// <g id="live"/> above the ground and the task. Returns that view.
MapView WriteMapLayer(const record::FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out);

}  // namespace simhost::pictures
