// What the map is read against: its grid with the distances along its edges,
// the north arrow and the scale bar.
#pragma once

#include <string>

#include "tools/simhost/pictures/map_geometry.h"
#include "tools/simhost/pictures/map_labels.h"
#include "tools/simhost/pictures/svg_document.h"

namespace simhost::pictures {

struct Units {
  double feet;  // of one grid step and of the scale bar
  bool nauticalMiles;
  std::string Text(double valueFeet) const {
    return nauticalMiles ? SvgNumber(valueFeet / record::kFeetPerNauticalMile, 2) + " nm"
                         : SvgNumber(valueFeet, 0) + " ft";
  }
};

// A grid step between about 70 and 175 pixels, in nautical miles once the
// map is a few miles across.
Units ChooseUnits(const View& view);

// The grid's labels are reserved in `placer`, and so is the corner the north
// arrow takes.
void DrawGrid(SvgWriter& svg, const View& view, const Units& units, LabelPlacer& placer);
void DrawNorthArrow(SvgWriter& svg, const Box& area);
void DrawScaleBar(SvgWriter& svg, const View& view, const Units& units, double y);

}  // namespace simhost::pictures
