/*
 * Draws the flight seen from above as one SVG page. WriteFlightMap picks an origin, has Collect
 * turn the record's positions into feet from it, and has Fit choose the one scale and window that
 * hold them; from there on View maps feet to page pixels. The order of drawing matters twice:
 * later shapes cover earlier ones, and the grid and each marker label reserve space in a shared
 * LabelPlacer, so labels placed earlier push away later ones. Positions that cannot be projected
 * are left out rather than reported.
 */
#include "tools/simhost/record/flight_map.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "tools/simhost/record/map_units.h"
#include "tools/simhost/record/colours.h"
#include "tools/simhost/record/plot_scale.h"
#include "tools/simhost/record/svg_document.h"

namespace simhost::record {
namespace {

constexpr const char* kThermalColour = "#e69f00";
constexpr const char* kReleaseColour = "#009e73";
constexpr const char* kRunwayColour = "#808080";

constexpr double kMaxMapPixels = 900.0;  // the longer side of the map, at most
constexpr double kMinMapWidth = 700.0;   // room for the legend below it
constexpr double kMinMapHeight = 480.0;
constexpr double kSide = 20.0;
constexpr double kTopBand = 60.0;
constexpr double kBottomBand = 76.0;
constexpr double kMinSpanFeet = 3000.0;  // a map of one point still shows the field
constexpr double kLabelFont = 14.0;
// Farther than this from the origin is a broken value, not a place.
constexpr double kFarthestFeet = 1e8;

// Feet from the origin: east to the right, north up.
struct Feet {
  double east = 0.0;
  double north = 0.0;
};

// A page rectangle, so top is the smaller number. Boxes that merely touch do not overlap, while a
// point on an edge counts as inside.
struct Box {
  double left, top, right, bottom;
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool Contains(const SvgPoint& p) const { return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom; }
};

enum class Symbol { kDiamond, kTriangle, kSquare, kRing };

struct Marker {
  Feet at;
  std::string label;
  Symbol symbol;
  const char* colour;
};

// Flattens positions onto a plane around the origin. In a MapPoint y grows eastwards and x
// northwards, hence the crossed subtraction; one factor serves both axes. The altitude plays no
// part. ToFeet gives nothing for a position at or beyond kFarthestFeet on either axis.
class Projection {
 public:
  explicit Projection(const MapPoint& origin) : origin_(origin) {}
  std::optional<Feet> ToFeet(const MapPoint& p) const {
    const Feet f{(p.y - origin_.y) * kFeetPerArcSecond, (p.x - origin_.x) * kFeetPerArcSecond};
    // Also false for values that are not finite.
    if (!(std::abs(f.east) < kFarthestFeet && std::abs(f.north) < kFarthestFeet)) return std::nullopt;
    return f;
  }

 private:
  MapPoint origin_;
};

// Where the map's feet land on the page.
struct View {
  double west = 0.0, north = 0.0;  // feet at the map's top-left corner
  double scale = 1.0;              // pixels per foot
  Box area{};                      // the map's pixels
  // With west -1000, north 2000 and scale 0.1, the place 500 east and 1000 north lands at 20 + 150
  // = 170 across and 60 + 100 = 160 down. North is subtracted the other way round because page y
  // grows downwards.
  SvgPoint ToPixel(const Feet& f) const {
    return {area.left + (f.east - west) * scale, area.top + (north - f.north) * scale};
  }
};

struct Bounds {
  double west = 0.0, east = 0.0, south = 0.0, north = 0.0;
  bool any = false;
  void Add(const Feet& f, double radius = 0.0) {
    // Starts at the first point; starting from the zeros would pull the origin into the rectangle.
    if (!any) {
      west = east = f.east;
      south = north = f.north;
      any = true;
    }
    west = std::min(west, f.east - radius);
    east = std::max(east, f.east + radius);
    south = std::min(south, f.north - radius);
    north = std::max(north, f.north + radius);
  }
};

struct Origin {
  MapPoint at;
  bool runway = false;  // the first runway's first end, else the first point flown
};

// Prefers the first runway's first end, then the first finite glider position. With neither, the
// default MapPoint serves and `runway` stays false; later runways are not tried.
Origin ChooseOrigin(const FlightRecord& record) {
  const auto finite = [](const MapPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  if (!record.runways.empty() && finite(record.runways.front().first)) return {record.runways.front().first, true};
  for (const FrameSample& s : record.samples) {
    if (finite(s.user.position)) return {s.user.position, false};
  }
  return {};
}

// Everything the map shows, in feet.
struct Scene {
  std::vector<std::pair<Feet, Feet>> runways;
  std::vector<Feet> thermals;
  std::vector<std::vector<Feet>> gliderTrack;
  std::vector<std::vector<Feet>> tugTrack;
  // In the order their labels are placed, so earlier ones get the better spots.
  std::vector<Marker> markers;
  double thermalRadius = 0.0;  // feet; 0 draws the centres only
};

std::string FeetText(double feet) { return SvgNumber(std::round(feet), 0) + " ft"; }

// Converts the record once, so that the steps after it deal in feet only. Tracks, runways,
// thermals and markers each drop what ToFeet refuses.
Scene Collect(const FlightRecord& record, const Projection& projection) {
  Scene scene;
  if (std::isfinite(record.thermalRadiusFeet) && record.thermalRadiusFeet > 0.0) {
    scene.thermalRadius = record.thermalRadiusFeet;
  }
  for (const RunwaySegment& runway : record.runways) {
    const auto a = projection.ToFeet(runway.first);
    const auto b = projection.ToFeet(runway.second);
    if (a && b) scene.runways.emplace_back(*a, *b);
  }

  // The tow aircraft's current line, null while it is absent. It points into tugTrack, which may
  // move its elements when it grows, so it is set again at each emplace_back.
  std::vector<Feet>* tugSegment = nullptr;
  // The glider has one segment for the whole flight, made here so that back() is valid from the
  // first sample.
  scene.gliderTrack.emplace_back();
  for (const FrameSample& s : record.samples) {
    if (const auto f = projection.ToFeet(s.user.position)) scene.gliderTrack.back().push_back(*f);
    const auto tug = s.tug.present ? projection.ToFeet(s.tug.position) : std::nullopt;
    // Three cases: a good position is added, an absent aircraft ends the segment, and one that is
    // present with a broken position does neither, so its line continues over the bad frame.
    if (tug) {
      if (tugSegment == nullptr) tugSegment = &scene.tugTrack.emplace_back();
      tugSegment->push_back(*tug);
    } else if (!s.tug.present) {
      tugSegment = nullptr;  // it left the world; a return starts a new line
    }
    for (const ThermalSample& t : s.thermals) {
      if (!t.active) continue;
      const auto centre = projection.ToFeet(MapPoint{t.x, t.y, 0.0});
      if (!centre) continue;
      // The same thermal can appear in many frames, so a centre less than 1 ft from a known one on
      // both axes is taken as that one. A centre farther than that from all known ones is added as
      // another.
      const bool known = std::any_of(scene.thermals.begin(), scene.thermals.end(), [&](const Feet& k) {
        return std::abs(k.east - centre->east) < 1.0 && std::abs(k.north - centre->north) < 1.0;
      });
      if (!known) scene.thermals.push_back(*centre);
    }
  }

  const auto addPoint = [&](const std::optional<MapPoint>& p, std::string label, Symbol symbol, const char* colour) {
    if (!p) return;
    if (const auto f = projection.ToFeet(*p)) scene.markers.push_back({*f, std::move(label), symbol, colour});
  };
  const auto addMoment = [&](const std::optional<Moment>& m, std::string label, Symbol symbol, const char* colour) {
    if (m) addPoint(m->where, std::move(label), symbol, colour);
  };
  addPoint(record.basePoint, "base point", Symbol::kRing, "black");
  addPoint(record.touchdownPoint, "touchdown point", Symbol::kRing, "black");
  // Only a finite altitude is written into the label; otherwise the release is still marked,
  // without a number.
  if (record.release && std::isfinite(record.release->where.altitude)) {
    addMoment(record.release, "release, " + FeetText(record.release->where.altitude), Symbol::kDiamond, kReleaseColour);
  } else {
    addMoment(record.release, "release", Symbol::kDiamond, kReleaseColour);
  }
  addMoment(record.tugTouchdown, "tow aircraft touchdown", Symbol::kTriangle, kTugColour);
  addMoment(record.tugStopped, "tow aircraft stop", Symbol::kSquare, kTugColour);
  addMoment(record.userTouchdown, "glider touchdown", Symbol::kTriangle, kGliderColour);
  return scene;
}

// Chooses the window and scale. For data 20000 by 4000 ft the margin is 0.06 * 20000 = 1200,
// giving 22400 by 6400; the scale is 900 / 22400, about 0.04 pixels per foot, so the map is 900
// pixels wide. Its height of 257 pixels is then widened to 480, about 11950 ft.
View Fit(const Scene& scene) {
  Bounds b;
  for (const auto& [a, c] : scene.runways) {
    b.Add(a);
    b.Add(c);
  }
  for (const Feet& t : scene.thermals) b.Add(t, scene.thermalRadius);
  for (const auto* track : {&scene.gliderTrack, &scene.tugTrack}) {
    for (const auto& segment : *track) {
      for (const Feet& f : segment) b.Add(f);
    }
  }
  for (const Marker& m : scene.markers) b.Add(m.at);
  // An empty record still gets a window, round the origin.
  if (!b.any) b.Add(Feet{});

  // A margin on every side, then at least the minimum span.
  const double margin = std::max(500.0, 0.06 * std::max(b.east - b.west, b.north - b.south));
  double west = b.west - margin, east = b.east + margin, south = b.south - margin, north = b.north + margin;
  // Grows a range evenly about its middle to `span`; it never shrinks one.
  const auto widen = [](double& low, double& high, double span) {
    if (high - low >= span) return;
    const double middle = 0.5 * (low + high);
    low = middle - 0.5 * span;
    high = middle + 0.5 * span;
  };
  // Comes before the scale is chosen: a single point has 1000 ft with its margins, becomes 3000 ft
  // square, and is drawn at 0.3 pixels per foot.
  widen(west, east, kMinSpanFeet);
  widen(south, north, kMinSpanFeet);

  View view;
  // The smaller of the two scales makes the longer side 900 pixels and keeps the other within
  // that.
  view.scale = std::min(kMaxMapPixels / (east - west), kMaxMapPixels / (north - south));
  // Keep the aspect ratio: a narrow flight gets more of the country around it.
  widen(west, east, kMinMapWidth / view.scale);
  widen(south, north, kMinMapHeight / view.scale);
  view.west = west;
  view.north = north;
  view.area = Box{kSide, kTopBand, kSide + (east - west) * view.scale, kTopBand + (north - south) * view.scale};
  return view;
}

// Drops points less than a pixel from the last one kept; the last point stays.
std::vector<SvgPoint> Decimate(const std::vector<Feet>& track, const View& view) {
  std::vector<SvgPoint> points;
  for (std::size_t i = 0; i < track.size(); ++i) {
    const SvgPoint p = view.ToPixel(track[i]);
    // The first point and the last are exempt from the test. Distance is measured from the last
    // point kept, so slow movement adds up: steps of 0.4 pixels keep every third point, at 1.2.
    if (!points.empty() && i + 1 < track.size()) {
      const double dx = p.x - points.back().x, dy = p.y - points.back().y;
      if (dx * dx + dy * dy < 1.0) continue;
    }
    points.push_back(p);
  }
  return points;
}

struct Units {
  double feet;  // of one grid step and of the scale bar
  bool nauticalMiles;
  std::string Text(double valueFeet) const {
    return nauticalMiles ? SvgNumber(valueFeet / kFeetPerNauticalMile, 2) + " nm" : SvgNumber(valueFeet, 0) + " ft";
  }
};

// A grid step between about 70 and 175 pixels, in nautical miles once the
// map is a few miles across.
Units ChooseUnits(const View& view) {
  const double spanFeet = std::max(view.area.right - view.area.left, view.area.bottom - view.area.top) / view.scale;
  const bool nm = spanFeet >= 2.0 * kFeetPerNauticalMile;
  const double unit = nm ? kFeetPerNauticalMile : 1.0;
  // The step is made round in the unit that will be printed, hence the division before NiceStep
  // and the multiplication after. At 0.3 pixels per foot it is asked for 70 / 0.3, about 233 ft.
  return Units{NiceStep(70.0 / view.scale / unit) * unit, nm};
}

// Draws the symbol about p, reaching some 7 pixels from it at most. The filled shapes get a white
// outline and the ring a white centre, which set them off from the tracks.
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

// Where a label sits best: clear of the other labels and symbols, of as few
// track points as possible, inside the map, and as near its point as that
// allows. A label pushed away from its point gets a leader line.
class LabelPlacer {
 public:
  LabelPlacer(const Box& area, std::vector<SvgPoint> trackPoints, std::vector<SvgPoint> symbols)
      : area_(area), trackPoints_(std::move(trackPoints)), symbols_(std::move(symbols)) {}

  // Marks a box as taken, for things drawn without Place, such as the grid's labels and the north
  // arrow.
  void Reserve(const Box& box) { placed_.push_back(box); }

  struct Placement {
    double x, y;  // the text's anchor on its baseline
    const char* anchor;
    Box box;
    bool leader;
  };

  // Scores 24 candidates and takes the lowest, then reserves its box. The penalties are far enough
  // apart to rank the wishes: leaving the map costs 1000000, each label hit 10000, each symbol
  // 1000 and each track point 2, on top of the distance. So a spot at 10 covering 13 track points
  // scores 36 and loses to a clear one at 34.
  Placement Place(const SvgPoint& at, const std::string& text) {
    const double w = EstimatedTextWidth(text, kLabelFont), h = kLabelFont;
    // Eight directions at three distances; the box's near edge or corner
    // faces the point.
    constexpr double kDirections[8][2] = {{1, 0}, {-1, 0}, {0, -1}, {0, 1}, {1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
    constexpr double kDistances[] = {10.0, 34.0, 64.0};
    std::optional<Placement> best;
    double bestScore = 0.0;
    for (const double d : kDistances) {
      for (const auto& dir : kDirections) {
        const double cx = at.x + dir[0] * d, cy = at.y + dir[1] * d * 0.7;
        // The box beside (cx, cy) on the side the direction points to.
        const double left = dir[0] > 0 ? cx : dir[0] < 0 ? cx - w : cx - w / 2;
        const double top = dir[1] > 0 ? cy : dir[1] < 0 ? cy - h - 4 : cy - h / 2 - 2;
        // For a point at (100, 100), direction right, distance 10 and w 50, the box spans 108 to
        // 162 across and 91 to 109 down, with the baseline at 105. The point itself stays outside
        // its own label's box in all eight directions.
        const Box box{left - 2, top, left + w + 2, top + h + 4};
        double score = d;
        if (box.left < area_.left || box.right > area_.right || box.top < area_.top || box.bottom > area_.bottom) {
          score += 1e6;
        }
        for (const Box& other : placed_) score += box.Overlaps(other) ? 1e4 : 0.0;
        for (const SvgPoint& s : symbols_) score += box.Contains(s) ? 1e3 : 0.0;
        for (const SvgPoint& p : trackPoints_) score += box.Contains(p) ? 2.0 : 0.0;
        // Strictly less, so on a tie the nearer and earlier candidate stays.
        if (!best || score < bestScore) {
          bestScore = score;
          // Anchored on the side that faces the point, so that an estimate
          // of the width that is off moves the far end only.
          const double x = dir[0] > 0 ? left : dir[0] < 0 ? left + w : left + w / 2;
          const char* anchor = dir[0] > 0 ? "start" : dir[0] < 0 ? "end" : "middle";
          best = Placement{x, top + h, anchor, box, d > kDistances[0]};
        }
      }
    }
    // There is always a best, since the first candidate is accepted whatever its score; a crowded
    // map gives overlapping labels, not missing ones.
    placed_.push_back(best->box);
    return *best;
  }

 private:
  Box area_;
  std::vector<SvgPoint> trackPoints_;
  std::vector<SvgPoint> symbols_;
  std::vector<Box> placed_;
};

// The halo depends on paint-order drawing the stroke before the fill; the other way round it would
// eat into the letters.
void DrawLabel(SvgWriter& svg, const LabelPlacer::Placement& at, const std::string& text, double size = kLabelFont,
               const char* colour = "black") {
  // A white halo keeps the text readable over the tracks.
  svg.Text(at.x, at.y, text,
           {{"font-size", size, 1},
            {"text-anchor", at.anchor},
            {"fill", colour},
            {"stroke", "white"},
            {"stroke-width", 3.0},
            {"stroke-linejoin", "round"},
            {"paint-order", "stroke"}});
}

// Draws the lines, then the distances along two edges, and reserves space for the labels and the
// north arrow. It must run before the marker labels are placed, or they could land on these.
void DrawGrid(SvgWriter& svg, const View& view, const Units& units, LabelPlacer& placer) {
  const Box& a = view.area;
  const double east = view.west + (a.right - a.left) / view.scale;
  const double south = view.north - (a.bottom - a.top) / view.scale;
  const Box northArrow{a.right - 56, a.top, a.right, a.top + 70};
  placer.Reserve(northArrow);
  svg.Open("g", {{"class", "grid"}, {"stroke", "#e4e4e4"}, {"stroke-width", 1.0}});
  // The first multiple of the step inside the map, so lines fall at round distances from the
  // origin: west -1200 and step 500 give ceil(-2.4) = -2 and start at -1000.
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
  // Leaves out a label that would reach the right or top edge or the north arrow, and reserves
  // only what is drawn.
  const auto label = [&](double x, double y, const std::string& text) {
    const double w = EstimatedTextWidth(text, kGridFont);
    const Box box{x - 1, y - kGridFont, x + w + 1, y + 3};
    if (box.right > a.right - 4 || box.top < a.top + 2 || box.Overlaps(northArrow)) return;
    placer.Reserve(box);
    DrawLabel(svg, {x, y, "start", box, false}, text, kGridFont, "#707070");
  };
  const auto distance = [&](double feet, const char* positive, const char* negative) {
    // Repeated addition can leave a tiny remainder where the origin's line should be 0.
    if (std::abs(feet) < 0.5) return std::string("0");
    return units.Text(std::abs(feet)) + " " + (feet > 0 ? positive : negative);
  };
  for (double n = std::ceil(south / units.feet) * units.feet; n <= view.north; n += units.feet) {
    const double y = view.ToPixel(Feet{0.0, n}).y;
    // The lowest 20 pixels are kept for the row of east and west distances.
    if (y < a.bottom - 20) label(a.left + 4, y - 3, distance(n, "N", "S"));
  }
  for (double e = std::ceil(view.west / units.feet) * units.feet; e <= east; e += units.feet) {
    const double x = view.ToPixel(Feet{e, 0.0}).x;
    if (x > a.left + 2) label(x + 3, a.bottom - 5, distance(e, "E", "W"));
  }
}

// Stays within the 56 by 70 pixel corner that DrawGrid reserves; a larger arrow needs a larger box
// there.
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

// The bar is one grid step long, so it matches the grid squares and carries the same unit.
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

// The legend's entries flow to the right of the scale bar and wrap.
void DrawLegend(SvgWriter& svg, double left, double right, double y, const Scene& scene) {
  struct Entry {
    std::string text;
    const char* colour;
    double width;
    bool area;
  };
  // Only what the map shows is listed, apart from the glider, which always is.
  std::vector<Entry> entries{{"glider", kGliderColour, 2.5, false}};
  if (!scene.tugTrack.empty()) entries.push_back({"tow aircraft", kTugColour, 4.0, false});
  if (!scene.runways.empty()) entries.push_back({"runway", kRunwayColour, 6.0, false});
  if (!scene.thermals.empty()) {
    entries.push_back({scene.thermalRadius > 0.0 ? "thermal, radius " + FeetText(scene.thermalRadius) : "thermal",
                       kThermalColour, 2.0, true});
  }
  double x = left;
  for (const Entry& e : entries) {
    const double w = 34 + EstimatedTextWidth(e.text, 14.0) + 22;
    // An entry too wide for a whole row is not wrapped when it is already at the left, which would
    // only leave an empty row.
    if (x + w > right && x > left) {
      x = left;
      y += 26;
    }
    if (e.area) {
      svg.Empty("circle", {{"cx", x + 12, 1},
                           {"cy", y - 5, 1},
                           {"r", 9.0},
                           {"fill", e.colour},
                           {"fill-opacity", 0.25},
                           {"stroke", e.colour},
                           {"stroke-width", e.width}});
    } else {
      svg.Empty("line", {{"x1", x, 1},
                         {"y1", y - 5, 1},
                         {"x2", x + 26, 1},
                         {"y2", y - 5, 1},
                         {"stroke", e.colour},
                         {"stroke-width", e.width}});
    }
    svg.Text(x + 34, y, e.text, {{"font-size", 14.0}});
    x += w;
  }
}

}  // namespace

void WriteFlightMap(const FlightRecord& record, std::ostream& out) {
  const Origin origin = ChooseOrigin(record);
  const Projection projection(origin.at);
  const Scene scene = Collect(record, projection);
  const View view = Fit(scene);
  const Units units = ChooseUnits(view);
  const double width = view.area.right + kSide;
  const double height = view.area.bottom + kBottomBand;

  // The thinned tracks serve twice, as the lines drawn and as the points labels avoid.
  std::vector<std::vector<SvgPoint>> glider, tug;
  std::vector<SvgPoint> trackPoints;
  for (const auto& segment : scene.gliderTrack) glider.push_back(Decimate(segment, view));
  for (const auto& segment : scene.tugTrack) tug.push_back(Decimate(segment, view));
  for (const auto* track : {&glider, &tug}) {
    for (const auto& segment : *track) trackPoints.insert(trackPoints.end(), segment.begin(), segment.end());
  }
  // Runs parallel to scene.markers, one pixel position per marker. The placer gets a copy because
  // the drawing loop below reads it again by index.
  std::vector<SvgPoint> symbols;
  for (const Marker& m : scene.markers) symbols.push_back(view.ToPixel(m.at));
  LabelPlacer placer(view.area, std::move(trackPoints), symbols);

  const std::string title = record.scenarioName.empty() ? "Flight map" : "Flight map: " + record.scenarioName;
  SvgWriter svg(out, width, height, title);
  svg.Text(kSide, 28, title, {{"font-size", 20.0}, {"font-weight", "bold"}});
  svg.Text(kSide, 48,
           origin.runway ? "north up; distances from the runway's first end"
                         : "north up; distances from the first point of the flight",
           {{"font-size", 13.0}, {"fill", "#555555"}});

  const Box& a = view.area;
  // A nested viewport whose viewBox equals its own place and size, so coordinates inside remain
  // page pixels while overflow clips anything beyond the map.
  svg.Open("svg", {{"x", a.left, 1},
                   {"y", a.top, 1},
                   {"width", a.right - a.left, 1},
                   {"height", a.bottom - a.top, 1},
                   {"viewBox", SvgNumber(a.left, 1) + " " + SvgNumber(a.top, 1) + " " + SvgNumber(a.right - a.left, 1) +
                                   " " + SvgNumber(a.bottom - a.top, 1)},
                   {"overflow", "hidden"}});
  // Before the tracks, to lie beneath them, and before the markers, so its labels are reserved.
  DrawGrid(svg, view, units, placer);

  svg.Open("g", {{"class", "runways"}, {"stroke", kRunwayColour}, {"stroke-width", 6.0}, {"stroke-linecap", "round"}});
  for (const auto& [first, second] : scene.runways) {
    const SvgPoint p = view.ToPixel(first), q = view.ToPixel(second);
    svg.Empty("line", {{"class", "runway"}, {"x1", p.x}, {"y1", p.y}, {"x2", q.x}, {"y2", q.y}});
  }
  svg.Close();

  svg.Open("g", {{"class", "thermals"}, {"stroke", kThermalColour}});
  for (const Feet& t : scene.thermals) {
    const SvgPoint c = view.ToPixel(t);
    if (scene.thermalRadius > 0.0) {
      svg.Empty("circle", {{"class", "thermal"},
                           {"cx", c.x, 1},
                           {"cy", c.y, 1},
                           {"r", scene.thermalRadius * view.scale, 2},
                           {"fill", kThermalColour},
                           {"fill-opacity", 0.18},
                           {"stroke-width", 2.0}});
    }
    svg.Empty("path", {{"class", "thermal-centre"},
                       {"d", "M" + SvgNumber(c.x - 5, 1) + "," + SvgNumber(c.y, 1) + "h10M" + SvgNumber(c.x, 1) + "," +
                                 SvgNumber(c.y - 5, 1) + "v10"},
                       {"stroke-width", 2.0}});
  }
  svg.Close();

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

  svg.Open("g", {{"class", "markers"}});
  for (std::size_t i = 0; i < scene.markers.size(); ++i) {
    const Marker& m = scene.markers[i];
    svg.Open("g", {{"class", "marker"}});
    const LabelPlacer::Placement label = placer.Place(symbols[i], m.label);
    if (label.leader) {
      // From the symbol to the nearest point of the label's box.
      const SvgPoint& p = symbols[i];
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
    // After the leader, so the symbol covers the line's start.
    DrawSymbol(svg, symbols[i], m.symbol, m.colour);
    DrawLabel(svg, label, m.label);
    svg.Close();
  }
  svg.Close();
  // Last in the viewport, so no track hides the arrow.
  DrawNorthArrow(svg, a);
  svg.Close();  // the map's own viewport

  svg.Empty("rect", {{"x", a.left, 1},
                     {"y", a.top, 1},
                     {"width", a.right - a.left, 1},
                     {"height", a.bottom - a.top, 1},
                     {"fill", "none"},
                     {"stroke", "#999999"}});
  DrawScaleBar(svg, view, units, a.bottom + 28);
  DrawLegend(svg, a.left + units.feet * view.scale + 110, a.right, a.bottom + 33, scene);
  svg.Finish();
}

}  // namespace simhost::record
