/*
 * Draws the recorded thermal histories and adds a cross-country flight's extras to the scene.
 * DrawThermalLives writes straight to the SVG through the projection and the view, while
 * AddCrossCountry only changes the scene and leaves the drawing to whoever draws its markers.
 */
#include "tools/simhost/pictures/map_thermals.h"

#include <cstdio>
#include <string>

namespace simhost::pictures {
namespace {

constexpr const char* kLifeColour = "#e69f00";  // the map's thermal colour
constexpr const char* kOutlandingColour = "#8b4513";

}  // namespace

bool DrawThermalLives(SvgWriter& svg, const View& view, const Projection& projection,
                      const record::FlightRecord& record, double radiusFeet) {
  // Returns before anything is written, so the caller can draw thermals another way without an
  // empty group left behind.
  if (record.thermalLives.empty()) return false;
  svg.Open("g", {{"class", "thermals"}, {"stroke", kLifeColour}});
  for (const record::ThermalLife& life : record.thermalLives) {
    const auto at = projection.ToFeet({life.x, life.y, 0.0});
    if (!at) continue;
    const SvgPoint c = view.ToPixel(*at);
    const bool replaced = life.replacedSeconds.has_value();
    // Opacity on the group fades the circle and the cross together, on top of the circle's own: a
    // replaced thermal's fill ends at 0.15 × 0.3 = 0.045.
    svg.Open("g", {{"class", replaced ? "thermal-life replaced" : "thermal-life"}, {"opacity", replaced ? 0.3 : 1.0}});
    if (radiusFeet > 0.0) {
      svg.Empty("circle", {{"class", "thermal"},
                           {"cx", c.x, 1},
                           {"cy", c.y, 1},
                           {"r", radiusFeet * view.scale, 2},
                           {"fill", kLifeColour},
                           {"fill-opacity", 0.15},
                           {"stroke-width", 1.5}});
    }
    // A cross 10 pixels wide and high whatever the map's scale, so the centre shows even when no
    // radius is known.
    svg.Empty("path", {{"class", "thermal-centre"},
                       {"d", "M" + SvgNumber(c.x - 5, 1) + "," + SvgNumber(c.y, 1) + "h10M" + SvgNumber(c.x, 1) + "," +
                                 SvgNumber(c.y - 5, 1) + "v10"},
                       {"stroke-width", 2.0}});
    svg.Close();
  }
  svg.Close();
  return true;
}

// Call it before Fit, which takes its bounds from the scene's markers; otherwise the landing field
// may lie off the map.
void AddCrossCountry(const record::FlightRecord& record, const Projection& projection, Scene& scene) {
  for (const record::ThermalLife& life : record.thermalLives)
    scene.thermalsReplaced += life.replacedSeconds.has_value();
  if (!record.outlanding) return;
  const auto at = projection.ToFeet(record.outlanding->field);
  if (!at) return;
  char label[96];
  std::snprintf(label, sizeof label, "landed out: %s, %.1f nm from the finish", record.outlanding->fieldName.c_str(),
                record.outlanding->finishFeet / record::kFeetPerNauticalMile);
  scene.markers.push_back({*at, label, Symbol::kSquare, kOutlandingColour});
}

}  // namespace simhost::pictures
