// The thermals on the map as they formed and were replaced (faint once
// another took their slot), and the field a glider landed out in.
#pragma once

#include "tools/simhost/pictures/map_geometry.h"
#include "tools/simhost/pictures/map_scene.h"
#include "tools/simhost/pictures/svg_document.h"
#include "tools/simhost/record/flight_record.h"

namespace simhost::pictures {

// False when the record kept no thermal's history; the map then draws the
// centres its frames show.
bool DrawThermalLives(SvgWriter& svg, const View& view, const Projection& projection,
                      const record::FlightRecord& record, double radiusFeet);
// What a cross-country flight adds to the map's scene: how many thermals
// were replaced, for the legend, and the field the glider landed out in, a
// marker among the flight's moments.
void AddCrossCountry(const record::FlightRecord& record, const Projection& projection, Scene& scene);

}  // namespace simhost::pictures
