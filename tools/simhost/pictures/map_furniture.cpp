/*
 * Picks the map's distance unit and draws the grid, the north arrow and the scale bar. The Units
 * from ChooseUnits must be passed to both the grid and the bar, so that one grid step and the
 * bar's length are the same distance. DrawGrid also reserves its labels and the arrow's corner in
 * the shared placer, so it has to run before other labels are placed.
 */
#include "tools/simhost/pictures/map_furniture.h"

#include <algorithm>
#include <cmath>

#include "tools/simhost/pictures/plot_scale.h"

namespace simhost::pictures {

// The step is rounded in the unit that is shown, hence the division before NiceStep and the
// multiplication after. At 0.01 pixels per foot, 70 pixels are 7000 feet; a map 800 pixels wide
// spans 80000 feet, so nautical miles apply and NiceStep gets about 1.15.
Units ChooseUnits(const View& view) {
  const double spanFeet = std::max(view.area.right - view.area.left, view.area.bottom - view.area.top) / view.scale;
  const bool nm = spanFeet >= 2.0 * record::kFeetPerNauticalMile;
  const double unit = nm ? record::kFeetPerNauticalMile : 1.0;
  return Units{NiceStep(70.0 / view.scale / unit) * unit, nm};
}

void DrawGrid(SvgWriter& svg, const View& view, const Units& units, LabelPlacer& placer) {
  const Box& a = view.area;
  const double east = view.west + (a.right - a.left) / view.scale;
  const double south = view.north - (a.bottom - a.top) / view.scale;
  const Box northArrow{a.right - 56, a.top, a.right, a.top + 70};
  placer.Reserve(northArrow);
  svg.Open("g", {{"class", "grid"}, {"stroke", "#e4e4e4"}, {"stroke-width", 1.0}});
  // Starts at the first multiple of the step inside the map, so the lines fall on round distances
  // from the origin: from -2500 with a step of 1000, the first is at -2000.
  for (double e = std::ceil(view.west / units.feet) * units.feet; e <= east; e += units.feet) {
    const double x = view.ToPixel(Feet{e, 0.0}).x;
    svg.Empty("line", {{"x1", x, 1}, {"y1", a.top, 1}, {"x2", x, 1}, {"y2", a.bottom, 1}});
  }
  for (double n = std::ceil(south / units.feet) * units.feet; n <= view.north; n += units.feet) {
    const double y = view.ToPixel(Feet{0.0, n}).y;
    svg.Empty("line", {{"x1", a.left, 1}, {"y1", y, 1}, {"x2", a.right, 1}, {"y2", y, 1}});
  }
  svg.Close();

  // The grid's distances along the left and bottom edges.
  constexpr double kGridFont = 12.0;
  const auto label = [&](double x, double y, const std::string& text) {
    const double w = EstimatedTextWidth(text, kGridFont);
    const Box box{x - 1, y - kGridFont, x + w + 1, y + 3};
    // A label that would leave the map or touch the arrow is dropped; its grid line stays.
    if (box.right > a.right - 4 || box.top < a.top + 2 || box.Overlaps(northArrow)) return;
    placer.Reserve(box);
    DrawLabel(svg, {x, y, "start", box, false}, text, kGridFont, "#707070");
  };
  const auto distance = [&](double feet, const char* positive, const char* negative) {
    // Repeated adding can leave a tiny remainder at the origin, which would otherwise get a
    // direction.
    if (std::abs(feet) < 0.5) return std::string("0");
    return units.Text(std::abs(feet)) + " " + (feet > 0 ? positive : negative);
  };
  for (double n = std::ceil(south / units.feet) * units.feet; n <= view.north; n += units.feet) {
    const double y = view.ToPixel(Feet{0.0, n}).y;
    // Leaves the bottom strip to the eastward distances.
    if (y < a.bottom - 20) label(a.left + 4, y - 3, distance(n, "N", "S"));
  }
  for (double e = std::ceil(view.west / units.feet) * units.feet; e <= east; e += units.feet) {
    const double x = view.ToPixel(Feet{e, 0.0}).x;
    if (x > a.left + 2) label(x + 3, a.bottom - 5, distance(e, "E", "W"));
  }
}

// Stays inside the corner of 56 by 70 pixels that DrawGrid reserves: centred 28 from the right,
// its lowest points 62 below the top. Change both together.
void DrawNorthArrow(SvgWriter& svg, const Box& area) {
  const double x = area.right - 28, top = area.top + 12;
  svg.Open("g", {{"class", "north-arrow"}});
  svg.Empty("polygon", {{"points", SvgNumber(x, 1) + "," + SvgNumber(top + 16, 1) + " " + SvgNumber(x + 10, 1) + "," +
                                       SvgNumber(top + 50, 1) + " " + SvgNumber(x, 1) + "," + SvgNumber(top + 42, 1) +
                                       " " + SvgNumber(x - 10, 1) + "," + SvgNumber(top + 50, 1)},
                        {"fill", "#333333"}});
  svg.Text(x, top + 12, "N", {{"font-size", 16.0}, {"font-weight", "bold"}, {"text-anchor", "middle"}});
  svg.Close();
}

void DrawScaleBar(SvgWriter& svg, const View& view, const Units& units, double y) {
  const double x = view.area.left;
  const double length = units.feet * view.scale;
  svg.Open("g", {{"stroke", "black"}, {"stroke-width", 2.0}});
  // Finer than a pixel: the bar is what distances are read against.
  svg.Empty("line", {{"class", "scale-bar"}, {"x1", x, 3}, {"y1", y, 1}, {"x2", x + length, 3}, {"y2", y, 1}});
  svg.Empty("line", {{"x1", x, 1}, {"y1", y - 6, 1}, {"x2", x, 1}, {"y2", y + 6, 1}});
  svg.Empty("line", {{"x1", x + length, 1}, {"y1", y - 6, 1}, {"x2", x + length, 1}, {"y2", y + 6, 1}});
  svg.Close();
  svg.Text(x + length + 8, y + 5, units.Text(units.feet), {{"class", "scale-label"}, {"font-size", 14.0}});
}

}  // namespace simhost::pictures
