/*
 * Turns a flight's record and analysis into a Scene in feet, then into page pixels. ChooseOrigin
 * picks the point a Projection is built on, Collect passes the positions through that Projection
 * and drops those it cannot place, Fit derives the scale and the page area from the scene, and
 * Decimate uses the resulting View to thin a track for drawing. The order matters: Fit sees only
 * what the scene holds when it is called, so anything added later may fall outside the map.
 */
#include "tools/simhost/pictures/map_scene.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "tools/simhost/pictures/colours.h"

namespace simhost::pictures {
namespace {

using record::FlightRecord;
using record::FrameSample;
using record::MapPoint;
using record::Moment;
using record::RunwaySegment;
using record::ThermalSample;

constexpr const char* kReleaseColour = "#009e73";
constexpr double kMaxMapPixels = 900.0;  // the longer side of the map, at most
constexpr double kMinMapWidth = 700.0;   // room for the legend below it
constexpr double kMinMapHeight = 480.0;
constexpr double kMinSpanFeet = 3000.0;  // a map of one point still shows the field

// One pass over the samples, the climbs in time order as the analysis gives them.
void CollectClimbs(const FlightRecord& record, const analysis::FlightAnalysis& analysis, const Projection& projection,
                   std::vector<ClimbMark>& marks) {
  // Running totals for one climb: the count, sums and sums of squares give the mean and the spread
  // without keeping the points.
  struct Sums {
    double n = 0, east = 0, north = 0, east2 = 0, north2 = 0;
  };
  std::vector<Sums> sums(analysis.climbs.size());
  // Moves forward only, so samples and climbs must both be in time order. A sample exactly at a
  // climb's end still belongs to it, and the negated test below also steps past a climb whose end
  // is NaN.
  std::size_t next = 0;
  for (const FrameSample& s : record.samples) {
    // A NaN time would fail the test against every climb's end and run `next` past them all,
    // ending the pass early.
    if (!std::isfinite(s.simSeconds)) continue;
    while (next < analysis.climbs.size() && !(s.simSeconds <= analysis.climbs[next].endSeconds)) ++next;
    if (next == analysis.climbs.size()) break;
    if (!s.user.present || !(s.simSeconds >= analysis.climbs[next].startSeconds)) continue;
    const auto f = projection.ToFeet(s.user.position);
    if (!f) continue;
    Sums& sum = sums[next];
    sum.n += 1;
    sum.east += f->east;
    sum.north += f->north;
    sum.east2 += f->east * f->east;
    sum.north2 += f->north * f->north;
  }
  for (std::size_t i = 0; i < sums.size(); ++i) {
    const Sums& sum = sums[i];
    const analysis::Climb& c = analysis.climbs[i];
    // Without a placed sample the mean would divide by zero. Climbs are skipped here, so an index
    // into `marks` need not match one into the analysis.
    if (sum.n == 0 || !std::isfinite(c.gainFeet) || !std::isfinite(c.averageClimbKnots)) continue;
    const Feet centre{sum.east / sum.n, sum.north / sum.n};
    // Mean of the squares less square of the mean, summed over both axes. Four points 300 ft
    // north, south, east and west of the centre give 45000 + 45000 = 90000, whose root is a radius
    // of 300 ft. Rounding can leave a tiny negative, hence the clamp before the root.
    const double spread =
        sum.east2 / sum.n - centre.east * centre.east + sum.north2 / sum.n - centre.north * centre.north;
    // Rounded before the sign is chosen, so a gain of 0.4 ft reads "0 ft" and not "+0 ft".
    const double gain = std::round(c.gainFeet);
    marks.push_back({centre, std::sqrt(std::max(spread, 0.0)), c.gainFeet,
                     (gain > 0 ? "+" : "") + SvgNumber(gain, 0) + " ft, " + FixedText(c.averageClimbKnots, 1) + " kt"});
  }
}

}  // namespace

// Only x and y must be finite; a bad altitude does not rule a point out. With no usable point the
// default origin comes back, not marked as a runway.
Origin ChooseOrigin(const FlightRecord& record) {
  const auto finite = [](const MapPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  if (!record.runways.empty() && finite(record.runways.front().first)) return {record.runways.front().first, true};
  for (const FrameSample& s : record.samples) {
    if (finite(s.user.position)) return {s.user.position, false};
  }
  return {};
}

// Rounds halves away from zero first: 812.5 gives "813 ft", where formatting alone would round to
// the even 812.
std::string FeetText(double feet) { return SvgNumber(std::round(feet), 0) + " ft"; }

Scene Collect(const FlightRecord& record, const analysis::FlightAnalysis& analysis, const Projection& projection) {
  Scene scene;
  if (std::isfinite(record.thermalRadiusFeet) && record.thermalRadiusFeet > 0.0) {
    scene.thermalRadius = record.thermalRadiusFeet;
  }
  for (const RunwaySegment& runway : record.runways) {
    const auto a = projection.ToFeet(runway.first);
    const auto b = projection.ToFeet(runway.second);
    if (a && b) scene.runways.emplace_back(*a, *b);
  }

  // The segment being extended, or null between segments. tugTrack grows only while this is null,
  // and the pointer is then set to the new element, so reallocation never leaves it dangling.
  std::vector<Feet>* tugSegment = nullptr;
  scene.gliderTrack.emplace_back();
  for (const FrameSample& s : record.samples) {
    if (const auto f = projection.ToFeet(s.user.position)) scene.gliderTrack.back().push_back(*f);
    const auto tug = s.tug.present ? projection.ToFeet(s.tug.position) : std::nullopt;
    // A tug that is present but cannot be placed falls through both branches: the point is dropped
    // and the line continues across the gap.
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
      // Frames repeat the same thermals, so a centre within 1 ft of a known one on both axes is
      // not added again.
      const bool known = std::any_of(scene.thermals.begin(), scene.thermals.end(), [&](const Feet& k) {
        return std::abs(k.east - centre->east) < 1.0 && std::abs(k.north - centre->north) < 1.0;
      });
      if (!known) scene.thermals.push_back(*centre);
    }
  }

  // The colour pointer is stored as it is, so it must outlive the scene, as string literals do.
  const auto addPoint = [&](const std::optional<MapPoint>& p, std::string label, Symbol symbol, const char* colour) {
    if (!p) return;
    if (const auto f = projection.ToFeet(*p)) scene.markers.push_back({*f, std::move(label), symbol, colour});
  };
  const auto addMoment = [&](const std::optional<Moment>& m, std::string label, Symbol symbol, const char* colour) {
    if (m) addPoint(m->where, std::move(label), symbol, colour);
  };
  addPoint(record.basePoint, "base point", Symbol::kRing, "black");
  addPoint(record.touchdownPoint, "touchdown point", Symbol::kRing, "black");
  const std::string offTow = record.ropeBroke ? "rope break" : "release";
  // The number formatter writes 0 for a value that is not finite, so without this test an unknown
  // altitude would read as "0 ft".
  if (record.release && std::isfinite(record.release->where.altitude)) {
    addMoment(record.release, offTow + ", " + FeetText(record.release->where.altitude), Symbol::kDiamond,
              kReleaseColour);
  } else {
    addMoment(record.release, offTow, Symbol::kDiamond, kReleaseColour);
  }
  addMoment(record.tugTouchdown, "tow aircraft touchdown", Symbol::kTriangle, kTugColour);
  addMoment(record.tugStopped, "tow aircraft stop", Symbol::kSquare, kTugColour);
  addMoment(record.userTouchdown, "glider touchdown", Symbol::kTriangle, kGliderColour);
  CollectClimbs(record, analysis, projection, scene.climbs);
  scene.task = CollectTask(record, projection);
  for (const TaskMark& t : scene.task) scene.markers.push_back({t.at, t.label, Symbol::kRing, kTaskColour});
  return scene;
}

View Fit(const Scene& scene, double top) {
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
  for (const TaskMark& t : scene.task) b.Add(t.at, t.radiusFeet);
  // An empty scene is fitted around the origin.
  if (!b.any) b.Add(Feet{});

  // A margin on every side, then at least the minimum span.
  const double margin = std::max(500.0, 0.06 * std::max(b.east - b.west, b.north - b.south));
  double west = b.west - margin, east = b.east + margin, south = b.south - margin, north = b.north + margin;
  const auto widen = [](double& low, double& high, double span) {
    if (high - low >= span) return;
    const double middle = 0.5 * (low + high);
    low = middle - 0.5 * span;
    high = middle + 0.5 * span;
  };
  // Comes before the scale is worked out, so neither division below can be by zero.
  widen(west, east, kMinSpanFeet);
  widen(south, north, kMinSpanFeet);

  View view;
  view.scale = std::min(kMaxMapPixels / (east - west), kMaxMapPixels / (north - south));
  // Keep the aspect ratio: a narrow flight gets more of the country around it.
  widen(west, east, kMinMapWidth / view.scale);
  // An area of 6000 by 30000 ft gets a scale of 0.03, and its width grows to 700 / 0.03 = 23333
  // ft, making 700 by 900 pixels. Both minimums are below the maximum, so widening never breaks
  // the limit the scale was chosen for.
  widen(south, north, kMinMapHeight / view.scale);
  view.west = west;
  view.north = north;
  view.area = Box{kMapSide, top, kMapSide + (east - west) * view.scale, top + (north - south) * view.scale};
  return view;
}

std::vector<SvgPoint> Decimate(const std::vector<Feet>& track, const View& view) {
  std::vector<SvgPoint> points;
  for (std::size_t i = 0; i < track.size(); ++i) {
    const SvgPoint p = view.ToPixel(track[i]);
    if (!points.empty() && i + 1 < track.size()) {
      const double dx = p.x - points.back().x, dy = p.y - points.back().y;
      // Measured from the last point kept, not the previous sample, so slow movement still shows:
      // at 0.3 pixels a sample, every fourth sample is kept.
      if (dx * dx + dy * dy < 1.0) continue;
    }
    points.push_back(p);
  }
  return points;
}

}  // namespace simhost::pictures
