/*
 * Draws a recorded flight as a map seen from above, either complete or as a background layer for a
 * replay, and gives the layer's caller the numbers needed to place further points on it. DrawMap
 * does both: it collects the scene in feet around a chosen origin, fits a view to it, and settles
 * the page's size before the SvgWriter is created. The tracks in pixels feed both the drawing and
 * one LabelPlacer, through which the labels are placed in order of importance. The layer leaves
 * early, after the ground and the task, without tracks, thermals, markers or climbs.
 */
#include "tools/simhost/pictures/flight_map.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/simhost/pictures/colours.h"
#include "tools/simhost/pictures/map_furniture.h"
#include "tools/simhost/pictures/map_labels.h"
#include "tools/simhost/pictures/map_scene.h"
#include "tools/simhost/pictures/map_thermals.h"
#include "tools/simhost/pictures/svg_document.h"

namespace simhost::pictures {
namespace {

using record::FlightRecord;

constexpr const char* kRunwayColour = "#808080";

constexpr double kTopBand = 60.0;  // the title and the line beneath it
// The least room beneath the map, enough for the scale bar and a one-line legend; DrawMap makes
// the page taller when the legend wraps further.
constexpr double kBottomBand = 76.0;
constexpr double kTitleFont = 20.0;
constexpr double kTitleLine = 26.0;

// A label pushed away from its point is joined to it, at the nearest point
// of the label's box.
void DrawLeader(SvgWriter& svg, const SvgPoint& p, const LabelPlacer::Placement& label) {
  // Clamping the point to the box gives the box's nearest point. For a box from 100 to 160 across
  // and 40 to 54 down, the point (80, 50) is joined to (100, 50).
  if (!label.leader) return;
  const double x = std::clamp(p.x, label.box.left, label.box.right);
  const double y = std::clamp(p.y, label.box.top, label.box.bottom);
  svg.Empty("line", {{"class", "leader"},
                     {"x1", p.x, 1},
                     {"y1", p.y, 1},
                     {"x2", x, 1},
                     {"y2", y, 1},
                     {"stroke", "#555555"},
                     {"stroke-width", 1.0}});
}

// The shapes are scaled so that they look about equally large: the diamond spans 14 each way, the
// square 11.2. There is no default case, so a new Symbol draws nothing until it gets a case here.
void DrawSymbol(SvgWriter& svg, const SvgPoint& p, Symbol symbol, const char* colour) {
  constexpr double r = 7.0;
  const auto pt = [](double x, double y) { return SvgNumber(x, 1) + "," + SvgNumber(y, 1); };
  switch (symbol) {
    case Symbol::kDiamond:
      svg.Empty("polygon", {{"points", pt(p.x, p.y - r) + " " + pt(p.x + r, p.y) + " " + pt(p.x, p.y + r) + " " +
                                           pt(p.x - r, p.y)},
                            {"fill", colour},
                            {"stroke", "white"}});
      break;
    case Symbol::kTriangle:
      svg.Empty("polygon", {{"points", pt(p.x, p.y - 0.85 * r) + " " + pt(p.x + r, p.y + 0.85 * r) + " " +
                                           pt(p.x - r, p.y + 0.85 * r)},
                            {"fill", colour},
                            {"stroke", "white"}});
      break;
    case Symbol::kSquare:
      svg.Empty("rect", {{"x", p.x - 0.8 * r, 1},
                         {"y", p.y - 0.8 * r, 1},
                         {"width", 1.6 * r, 1},
                         {"height", 1.6 * r, 1},
                         {"fill", colour},
                         {"stroke", "white"}});
      break;
    case Symbol::kRing:
      svg.Empty("circle", {{"cx", p.x, 1},
                           {"cy", p.y, 1},
                           {"r", 0.8 * r, 1},
                           {"fill", "white"},
                           {"stroke", colour},
                           {"stroke-width", 2.0}});
      break;
  }
}

// The legend's entries flow to the right of the scale bar and wrap.
// Returns the baseline of its last line; with no writer it only measures.
double DrawLegend(SvgWriter* svg, double left, double right, double y, const Scene& scene) {
  // kLine is a stroke, the others a circle: kArea filled, kFaint the same at lower opacity, kRing
  // dashed and unfilled like the climbs on the map.
  enum class Swatch { kLine, kArea, kFaint, kRing };
  struct Entry {
    std::string text;
    const char* colour;
    double width;
    Swatch swatch;
  };
  // The entries depend on the scene alone, so the measuring call and the drawing call build the
  // same list and wrap at the same places.
  std::vector<Entry> entries{{"glider", kGliderColour, 2.5, Swatch::kLine}};
  if (!scene.tugTrack.empty()) entries.push_back({"tow aircraft", kTugColour, 4.0, Swatch::kLine});
  if (!scene.runways.empty()) entries.push_back({"runway", kRunwayColour, 6.0, Swatch::kLine});
  if (!scene.thermals.empty()) {
    // A radius of zero stands for none to show, here as in the drawing of the thermals, so the
    // entry then gives no number.
    entries.push_back({scene.thermalRadius > 0.0 ? "thermal, radius " + FeetText(scene.thermalRadius) : "thermal",
                       kThermalColour, 2.0, Swatch::kArea});
  }
  if (scene.thermalsReplaced > 0) {
    entries.push_back({"faint: replaced by another (" + std::to_string(scene.thermalsReplaced) + ")", kThermalColour,
                       2.0, Swatch::kFaint});
  }
  if (!scene.climbs.empty())
    entries.push_back({"circling in a climb: gain, average climb", kClimbColour, 2.0, Swatch::kRing});
  if (!scene.task.empty()) entries.push_back({"task: legs and observation zones", kTaskColour, 2.0, Swatch::kArea});
  double x = left;
  for (const Entry& e : entries) {
    const double w = 34 + EstimatedTextWidth(e.text, 14.0) + 22;
    // An entry that is too wide goes to the next line unless it already starts one; without the
    // second test a very long entry would leave an empty line above it. From 200 to 600, widths of
    // 150, 180 and 160 reach 350 and 530, and the third wraps.
    if (x + w > right && x > left) {
      x = left;
      y += 26;
    }
    // The writer decides just whether something is drawn. The positions advance outside this test,
    // or the measured height would not match the legend as drawn.
    if (svg != nullptr) {
      if (e.swatch == Swatch::kLine) {
        svg->Empty("line", {{"x1", x, 1},
                            {"y1", y - 5, 1},
                            {"x2", x + 26, 1},
                            {"y2", y - 5, 1},
                            {"stroke", e.colour},
                            {"stroke-width", e.width}});
      } else {
        // The two opacities multiply, so a faint swatch is filled at 0.3 x 0.25 = 0.075 while its
        // outline stays at 0.3.
        svg->Empty("circle", {{"cx", x + 12, 1},
                              {"cy", y - 5, 1},
                              {"r", 9.0},
                              {"fill", e.swatch == Swatch::kRing ? "none" : e.colour},
                              {"opacity", e.swatch == Swatch::kFaint ? 0.3 : 1.0},
                              {"fill-opacity", 0.25},
                              {"stroke", e.colour},
                              {"stroke-width", e.width},
                              {"stroke-dasharray", e.swatch == Swatch::kRing ? "4 2" : "none"}});
      }
      svg->Text(x + 34, y, e.text, {{"font-size", 14.0}});
    }
    x += w;
  }
  return y;
}

// The map area's frame, the scale bar and the legend beneath it.
void DrawFrame(SvgWriter& svg, const View& view, const Units& units, double legendLeft, double legendY,
               const Scene& scene) {
  // Called once the map's inner viewport is closed, since the scale bar and the legend lie outside
  // it and would be clipped. It also finishes the document, so nothing can be drawn after it.
  const Box& a = view.area;
  svg.Empty("rect", {{"x", a.left, 1},
                     {"y", a.top, 1},
                     {"width", a.right - a.left, 1},
                     {"height", a.bottom - a.top, 1},
                     {"fill", "none"},
                     {"stroke", "#999999"}});
  DrawScaleBar(svg, view, units, a.bottom + 28);
  DrawLegend(&svg, legendLeft, a.right, legendY, scene);
  svg.Finish();
}

// The whole map, or its layer for a replay (`layer`).
MapView DrawMap(const FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out, bool layer) {
  // The scene's positions are feet from this origin, and view.ToPixel takes them from there to the
  // page.
  const Origin origin = ChooseOrigin(record);
  const Projection projection(origin.at);
  Scene scene = Collect(record, analysis, projection);
  // Has to come before Fit, which sizes the view to what the scene holds.
  AddCrossCountry(record, projection, scene);
  // The title wraps to the page's width, which the map alone sets.
  const std::string title = record.scenarioName.empty() ? "Flight map" : "Flight map: " + record.scenarioName;
  // The view needs the height of the title, and the title needs the page's width to wrap. So a
  // first fit with no top band yields the width, and the second fit below uses the real band.
  const double width = Fit(scene, 0.0).area.right + kMapSide;
  // Bold text runs wider than the estimate.
  const std::vector<std::string> titleLines = WrapText(title, kTitleFont * 1.15, width - 2 * kMapSide);
  // Zero for a title of one line. A second line adds 26, and the map then begins below a band of
  // 86.
  const double extraLines = static_cast<double>(titleLines.size() - 1) * kTitleLine;
  const View view = Fit(scene, kTopBand + extraLines);
  const Units units = ChooseUnits(view);
  // units.feet times the scale is that distance in pixels, and the 110 leaves room beyond it. At
  // 5000 feet and 0.05 pixels a foot the legend starts 360 from the map's left edge.
  const double legendLeft = view.area.left + units.feet * view.scale + 110;
  const double legendY = view.area.bottom + 33;
  // With the map ending at 700, a one-line legend has its baseline at 733 and the floor of 776
  // wins; a second line moves the baseline to 759 and the page grows to 779.
  const double height =
      std::max(view.area.bottom + kBottomBand, DrawLegend(nullptr, legendLeft, view.area.right, legendY, scene) + 20);

  // Kept segment by segment for drawing, so no line bridges the gap between two segments. The
  // labels need just the points, which are copied into one flat list.
  std::vector<std::vector<SvgPoint>> glider, tug;
  std::vector<SvgPoint> trackPoints;
  for (const auto& segment : scene.gliderTrack) glider.push_back(Decimate(segment, view));
  for (const auto& segment : scene.tugTrack) tug.push_back(Decimate(segment, view));
  for (const auto* track : {&glider, &tug}) {
    for (const auto& segment : *track) trackPoints.insert(trackPoints.end(), segment.begin(), segment.end());
  }
  // Runs parallel to scene.markers, and the loops below use one index for both, so neither may be
  // reordered or filtered alone.
  std::vector<SvgPoint> symbols;
  for (const Marker& m : scene.markers) symbols.push_back(view.ToPixel(m.at));
  // A copy, because the placer takes this list over while the symbols' own points are still needed
  // for drawing.
  std::vector<SvgPoint> avoid = symbols;
  for (const ClimbMark& c : scene.climbs) avoid.push_back(view.ToPixel(c.centre));
  LabelPlacer placer(view.area, std::move(trackPoints), std::move(avoid));

  // The layer's attributes and the returned value come from this one object, so a page and the
  // calling code work with the same numbers.
  const MapView published{origin.at.x, origin.at.y, view.west, view.north, view.scale, view.area.left, view.area.top};
  // The writer is constructed differently for the two cases, so it is created in place by one of
  // the branches and used through a reference afterwards. Both branches must fill it.
  std::optional<SvgWriter> document;
  if (layer) {
    document.emplace(out, width, height, title,
                     SvgAttributes{{"id", "map"},
                                   {"data-origin-x", ExactNumber(published.originX)},
                                   {"data-origin-y", ExactNumber(published.originY)},
                                   {"data-feet-per-arcsecond", ExactNumber(record::kFeetPerArcSecond)},
                                   {"data-west", ExactNumber(published.west)},
                                   {"data-north", ExactNumber(published.north)},
                                   {"data-scale", ExactNumber(published.scale)},
                                   {"data-left", ExactNumber(published.left)},
                                   {"data-top", ExactNumber(published.top)}});
  } else {
    document.emplace(out, width, height, title);
  }
  SvgWriter& svg = *document;
  for (std::size_t i = 0; i < titleLines.size(); ++i) {
    svg.Text(kMapSide, 28 + kTitleLine * static_cast<double>(i), titleLines[i],
             {{"class", "title"}, {"font-size", kTitleFont}, {"font-weight", "bold"}});
  }
  // Follows the last title line: at 48 under a single line, at 74 under two.
  svg.Text(kMapSide, 48 + extraLines,
           origin.runway ? "north up; distances from the runway's first end"
                         : "north up; distances from the first point of the flight",
           {{"font-size", 13.0}, {"fill", "#555555"}});

  const Box& a = view.area;
  // A nested viewport that clips what runs over the map's edge. Its viewBox repeats its own
  // position and size, so the coordinates inside remain the page's pixels and ToPixel serves
  // inside and outside alike. Both ways out of this function must close it before the frame is
  // drawn.
  svg.Open("svg", {{"x", a.left, 1},
                   {"y", a.top, 1},
                   {"width", a.right - a.left, 1},
                   {"height", a.bottom - a.top, 1},
                   {"viewBox", SvgNumber(a.left, 1) + " " + SvgNumber(a.top, 1) + " " + SvgNumber(a.right - a.left, 1) +
                                   " " + SvgNumber(a.bottom - a.top, 1)},
                   {"overflow", "hidden"}});
  DrawGrid(svg, view, units, placer);

  svg.Open("g", {{"class", "runways"}, {"stroke", kRunwayColour}, {"stroke-width", 6.0}, {"stroke-linecap", "round"}});
  for (const auto& [first, second] : scene.runways) {
    const SvgPoint p = view.ToPixel(first), q = view.ToPixel(second);
    svg.Empty("line", {{"class", "runway"}, {"x1", p.x}, {"y1", p.y}, {"x2", q.x}, {"y2", q.y}});
  }
  svg.Close();

  // The layer stops at the first test, so DrawThermalLives is not even called for it. When that
  // call returns true, the plain thermals below are skipped.
  if (!layer && !DrawThermalLives(svg, view, projection, record, scene.thermalRadius)) {
    svg.Open("g", {{"class", "thermals"}, {"stroke", kThermalColour}});
    for (const Feet& t : scene.thermals) {
      const SvgPoint c = view.ToPixel(t);
      // The circle needs a radius to be to scale; the centre's cross is drawn either way.
      if (scene.thermalRadius > 0.0) {
        svg.Empty("circle", {{"class", "thermal"},
                             {"cx", c.x, 1},
                             {"cy", c.y, 1},
                             {"r", scene.thermalRadius * view.scale, 2},
                             {"fill", kThermalColour},
                             {"fill-opacity", 0.18},
                             {"stroke-width", 2.0}});
      }
      // Two strokes of 10 crossing at the centre: for (100, 50) one from 95 to 105 across, the
      // other from 45 to 55 down.
      svg.Empty("path", {{"class", "thermal-centre"},
                         {"d", "M" + SvgNumber(c.x - 5, 1) + "," + SvgNumber(c.y, 1) + "h10M" + SvgNumber(c.x, 1) +
                                   "," + SvgNumber(c.y - 5, 1) + "v10"},
                         {"stroke-width", 2.0}});
    }
    svg.Close();
  }
  DrawTask(svg, view, scene.task);
  if (layer) {
    // The empty group lies inside the clipped viewport, above the ground and the task but beneath
    // the north arrow, so whatever a page adds to it is cut off at the map's edge.
    svg.Empty("g", {{"id", "live"}});
    DrawNorthArrow(svg, a);
    svg.Close();  // the map's own viewport
    DrawFrame(svg, view, units, legendLeft, legendY, scene);
    return published;
  }

  // The tow aircraft's line is wider and beneath, so on tow both show.
  for (const auto& segment : tug) {
    svg.Polyline(segment, {{"class", "tug-track"},
                           {"stroke", kTugColour},
                           {"stroke-width", 4.0},
                           {"stroke-opacity", 0.8},
                           {"stroke-linejoin", "round"}});
  }
  for (const auto& segment : glider) {
    svg.Polyline(
        segment,
        {{"class", "glider-track"}, {"stroke", kGliderColour}, {"stroke-width", 1.8}, {"stroke-linejoin", "round"}});
  }

  // The circling of each climb, then the moments: their labels go where the
  // moments' have left room.
  svg.Open("g", {{"class", "climbs"}, {"stroke", kClimbColour}, {"fill", "none"}});
  for (const ClimbMark& c : scene.climbs) {
    const SvgPoint p = view.ToPixel(c.centre);
    // True to scale down to a radius of 4 pixels, so a climb stays visible on a map of a long
    // flight: 300 feet at 0.01 pixels a foot would be 3 and is drawn as 4.
    svg.Empty("circle", {{"class", "climb"},
                         {"cx", p.x, 1},
                         {"cy", p.y, 1},
                         {"r", std::max(c.radiusFeet * view.scale, 4.0), 1},
                         {"stroke-width", 2.0},
                         {"stroke-dasharray", "4 2"}});
  }
  svg.Close();
  // All the markers' labels are placed before the first climb label asks for room, so the markers
  // get first choice. Each marker receives a placement, whereas a climb may get none.
  std::vector<LabelPlacer::Placement> markerLabels;
  for (std::size_t i = 0; i < scene.markers.size(); ++i)
    markerLabels.push_back(placer.Place(symbols[i], scene.markers[i].label));

  svg.Open("g", {{"class", "markers"}});
  for (std::size_t i = 0; i < scene.markers.size(); ++i) {
    const Marker& m = scene.markers[i];
    svg.Open("g", {{"class", "marker"}});
    // The leader comes first so that the symbol covers its end at the point.
    DrawLeader(svg, symbols[i], markerLabels[i]);
    DrawSymbol(svg, symbols[i], m.symbol, m.colour);
    DrawLabel(svg, markerLabels[i], m.label);
    svg.Close();
  }
  svg.Close();
  // The biggest gains first: where many climbs crowd one thermal, those that
  // find no clear place go without a label rather than over another.
  std::vector<const ClimbMark*> byGain;
  // Pointers into scene.climbs, kept until the labels are drawn, so that vector must not change
  // size from here on.
  for (const ClimbMark& c : scene.climbs) byGain.push_back(&c);
  // The stable sort leaves climbs of equal gain in the scene's order, so the same record gives the
  // same labels each time.
  std::stable_sort(byGain.begin(), byGain.end(),
                   [](const ClimbMark* x, const ClimbMark* y) { return x->gainFeet > y->gainFeet; });
  std::vector<std::pair<const ClimbMark*, LabelPlacer::Placement>> climbLabels;
  for (const ClimbMark* c : byGain) {
    // Takes room as it goes: with an empty result the climb keeps its circle and loses its label,
    // and the next smaller gain is tried.
    if (const auto label = placer.PlaceClear(view.ToPixel(c->centre), c->label)) climbLabels.emplace_back(c, *label);
  }
  // The leaders first, so that none crosses a label.
  for (const auto& [c, label] : climbLabels) DrawLeader(svg, view.ToPixel(c->centre), label);
  svg.Open("g", {{"class", "climb-labels"}});
  for (const auto& [c, label] : climbLabels) {
    svg.Open("g", {{"class", "climb-label"}});
    // The colour matches the climb's circle, which tells these labels from those of the markers.
    DrawLabel(svg, label, c->label, kLabelFont, kClimbColour);
    svg.Close();
  }
  svg.Close();
  DrawNorthArrow(svg, a);
  svg.Close();  // the map's own viewport
  DrawFrame(svg, view, units, legendLeft, legendY, scene);
  return published;
}

}  // namespace

// Here x runs north and y runs east, both in arc seconds, while pixels grow to the right and down;
// hence the swap and the subtraction from `north`. Taking 100 feet to the arc second for round
// numbers, a point 10 north and 5 east of the origin is 1000 and 500 feet away. With west -1000,
// north 2000, scale 0.05, left 30 and top 60 it lands at (105, 110).
SvgPoint MapView::ToPixel(double x, double y) const {
  const double east = (y - originY) * record::kFeetPerArcSecond;
  const double northFeet = (x - originX) * record::kFeetPerArcSecond;
  return {left + (east - west) * scale, top + (north - northFeet) * scale};
}

// The complete picture needs nothing placed on it later, so the returned view is dropped.
void WriteFlightMap(const FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out) {
  DrawMap(record, analysis, out, false);
}

// The returned view lets the caller turn recorded positions into pixels of this very layer; it
// holds for this record's fit and no other.
MapView WriteMapLayer(const FlightRecord& record, const analysis::FlightAnalysis& analysis, std::ostream& out) {
  return DrawMap(record, analysis, out, true);
}

}  // namespace simhost::pictures
