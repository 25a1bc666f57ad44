// The map: both tracks, the field, the thermals at their radius and the
// launch's moments where they happened, all at the scale its scale bar shows.
#include "tools/simhost/pictures/flight_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "tests/simhost/flight_fixture.h"
#include "tests/simhost/svg_check.h"

namespace {

using namespace simhost::record;
using namespace simhost::pictures;
using simhost_test::XmlDocument;
using simhost_test::XmlElement;

// A nautical mile is 6076 ft and spans one minute of arc, so an arc-second is about 101.27 ft.
// MapPoint's x and y are both turned into feet by this one factor, with no correction for
// latitude.
constexpr double kFeetPerArcSecond = 6076.0 / 60.0;

// The analysis is redone from the record on each call, so whatever a test sets on its record has
// to be set before the map is made.
std::string Map(const FlightRecord& record) {
  std::ostringstream out;
  WriteFlightMap(record, simhost::analysis::AnalyseFlight(record), out);
  return out.str();
}

// The map read back: its scale from the scale bar and its label, and the
// pixel of the runway's first end.
class ReadMap {
 public:
  // The initialisers run in the order the members are declared: the SVG text is written first,
  // then parsed into the document. The record is kept by reference for Expected, so it must
  // outlive this object, and a temporary would dangle.
  explicit ReadMap(const FlightRecord& record) : record_(record), svg_(Map(record)), doc_(simhost_test::ReadXml(svg_)) {
    const auto bars = doc_.All("line", "scale-bar");
    const auto labels = doc_.All("text", "scale-label");
    const auto runways = doc_.All("line", "runway");
    // Google Test's fatal assertions cannot be used in a constructor, hence a recorded failure and
    // a plain return. The scale then stays at zero.
    if (bars.size() != 1 || labels.size() != 1 || runways.empty()) {
      ADD_FAILURE() << "no scale bar, its label or a runway";
      return;
    }
    std::istringstream label(labels[0]->text);
    double length = 0.0;
    std::string unit;
    label >> length >> unit;
    // The label is a number, a space and a unit. "2 nm" becomes 12152 ft, and a bar 120 pixels
    // long then gives about 0.0099 pixels per foot. A unit other than these two is treated as feet
    // here but fails the check below.
    const double feet = unit == "nm" ? length * 6076.0 : length;
    EXPECT_TRUE(unit == "nm" || unit == "ft") << labels[0]->text;
    pixelsPerFoot_ = (bars[0]->Number("x2") - bars[0]->Number("x1")) / feet;
    // The first runway's x1, y1 is taken as the drawn place of runways[0].first. Expected measures
    // every offset from this pair, so the two must stay the same end of the same runway.
    origin_ = SvgPoint{runways[0]->Number("x1"), runways[0]->Number("y1")};
  }

  const std::string& Svg() const { return svg_; }
  const XmlDocument& Doc() const { return doc_; }
  double PixelsPerFoot() const { return pixelsPerFoot_; }
  // Where a point should be drawn: north up, east to the right.
  SvgPoint Expected(const MapPoint& p) const {
    // In a MapPoint x runs north and y east, while SVG's y grows downwards. East therefore adds to
    // the pixel x and north is subtracted from the pixel y: 10 arc-seconds north at 0.01 pixels
    // per foot lies about 10.1 pixels above the origin. Altitude plays no part.
    const MapPoint& o = record_.runways[0].first;
    return {origin_.x + (p.y - o.y) * kFeetPerArcSecond * pixelsPerFoot_,
            origin_.y - (p.x - o.x) * kFeetPerArcSecond * pixelsPerFoot_};
  }

 private:
  const FlightRecord& record_;
  // Must stay declared before doc_, whose initialiser reads it.
  std::string svg_;
  XmlDocument doc_;
  double pixelsPerFoot_ = 0.0;
  SvgPoint origin_;
};

// The centre of a marker's symbol, whichever shape it is.
SvgPoint SymbolCentre(const XmlElement& e) {
  // Shapes other than a rect or a circle need a "points" attribute, which is dereferenced
  // unchecked. Their centre is the middle of the bounding box, not the centroid: a triangle 0,0
  // 10,0 5,8 gives 5,4.
  if (e.name == "rect") return {e.Number("x") + e.Number("width") / 2, e.Number("y") + e.Number("height") / 2};
  if (e.name == "circle") return {e.Number("cx"), e.Number("cy")};
  std::istringstream in(*e.Attribute("points"));
  double x = 0, y = 0, left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  char comma = 0;
  // Reads "x,y" pairs parted by white space until one fails to parse, which is normally the end of
  // the list.
  while (in >> x >> comma >> y) {
    left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
  }
  return {(left + right) / 2, (top + bottom) / 2};
}

TEST(FlightMap, DrawsBothTracksAndTheRunwayNorthUp) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const ReadMap map(record);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(map.Svg(), "map"));
  // At a scale of zero Expected would put every point on the origin, and the length check below
  // would compare against zero.
  ASSERT_GT(map.PixelsPerFoot(), 0.0);

  const auto runway = map.Doc().All("line", "runway");
  ASSERT_EQ(runway.size(), 1u);
  const SvgPoint far = map.Expected(record.runways[0].second);
  EXPECT_NEAR(runway[0]->Number("x2"), far.x, 0.15);
  EXPECT_NEAR(runway[0]->Number("y2"), far.y, 0.15);
  // The runway runs north, so its far end has the smaller y and the difference is positive.
  EXPECT_NEAR(runway[0]->Number("y1") - runway[0]->Number("y2"), simhost_test::kRunwayLengthFeet * map.PixelsPerFoot(),
              0.2);

  const auto glider = map.Doc().All("polyline", "glider-track");
  const auto tug = map.Doc().All("polyline", "tug-track");
  ASSERT_EQ(glider.size(), 1u);
  ASSERT_EQ(tug.size(), 1u);  // one stay in the world, one line
  EXPECT_NE(*glider[0]->Attribute("stroke"), *tug[0]->Attribute("stroke"));
  // The tracks start and end where the aircraft were.
  const auto g = simhost_test::PolylinePoints(*glider[0]);
  const auto t = simhost_test::PolylinePoints(*tug[0]);
  const SvgPoint gliderEnd = map.Expected(record.samples.back().user.position);
  // The fixture's tow aircraft stops at 587 s, before the flight's default end at 700 s, so this
  // moment is set. The track is compared with the place of that event rather than with a sample,
  // and is allowed a whole pixel.
  const SvgPoint tugEnd = map.Expected(record.tugStopped->where);
  EXPECT_NEAR(g.front().x, map.Expected(record.samples.front().user.position).x, 0.1);
  EXPECT_NEAR(g.back().x, gliderEnd.x, 0.1);
  EXPECT_NEAR(g.back().y, gliderEnd.y, 0.1);
  EXPECT_NEAR(t.back().x, tugEnd.x, 1.0);
  EXPECT_NEAR(t.back().y, tugEnd.y, 1.0);
  // A legend names both.
  std::string texts;
  // The bar after each text lets the searches below match a whole label instead of a part of a
  // longer one. The very first text has no bar before it, so a label searched for as "|...|"
  // cannot be the first in the document.
  for (const XmlElement* e : map.Doc().All("text")) texts += e->text + "|";
  EXPECT_NE(texts.find("|glider|"), std::string::npos) << texts;
  EXPECT_NE(texts.find("|tow aircraft|"), std::string::npos) << texts;
}

TEST(FlightMap, EveryThermalThatAppearedOnceAtItsRadius) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const ReadMap map(record);
  const auto circles = map.Doc().All("circle", "thermal");
  ASSERT_EQ(circles.size(), 2u);  // two slots filled over many frames, the third never
  // Circles are compared by index, so the order here is the order in which the map must draw them.
  const MapPoint expected[] = {simhost_test::FromRunway(20000.0, 15000.0),
                               simhost_test::FromRunway(simhost_test::kThermalNorth, simhost_test::kThermalEast)};
  for (std::size_t i = 0; i < 2; ++i) {
    const SvgPoint centre = map.Expected(expected[i]);
    EXPECT_NEAR(circles[i]->Number("cx"), centre.x, 0.1) << i;
    EXPECT_NEAR(circles[i]->Number("cy"), centre.y, 0.1) << i;
    EXPECT_NEAR(circles[i]->Number("r"), simhost_test::kThermalRadiusFeet * map.PixelsPerFoot(), 0.01) << i;
  }
}

// A cross-country flight keeps each thermal's history: those another took
// the slot of are drawn faint, at their own centres, and the legend says so;
// the field landed out in is a marker with its name.
TEST(FlightMap, ThermalsAsTheyFormedAndWereReplacedAndTheFieldLandedOutIn) {
  FlightRecord record = simhost_test::SyntheticFlight();
  const MapPoint first = simhost_test::FromRunway(20000.0, 15000.0);
  const MapPoint second = simhost_test::FromRunway(simhost_test::kThermalNorth, simhost_test::kThermalEast);
  // Both lives share the first value, 1, and the first ends at 400 just as the second begins. The
  // second has no end, so only the first counts as replaced.
  record.thermalLives = {{1, first.x, first.y, 100.0, 400.0}, {1, second.x, second.y, 400.0, std::nullopt}};
  // The distance is in feet: 12 times 6076 is what the label must show as 12.0 nm.
  record.outlanding = Outlanding{"QOUT", 650.0, simhost_test::FromRunway(25000.0, -2000.0), 12.0 * 6076.0};
  const ReadMap map(record);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(map.Svg(), "map-thermal-lives"));
  const auto replaced = map.Doc().All("g", "replaced");
  const auto lives = map.Doc().All("g", "thermal-life");
  ASSERT_EQ(lives.size(), 2u);
  ASSERT_EQ(replaced.size(), 1u);
  // These are pointers into one document, so equality means that a single group carries both
  // classes.
  EXPECT_EQ(replaced[0], lives[0]);
  EXPECT_LT(lives[0]->Number("opacity"), lives[1]->Number("opacity"));
  const auto circles = map.Doc().All("circle", "thermal");
  ASSERT_EQ(circles.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const SvgPoint centre = map.Expected(i == 0 ? first : second);
    EXPECT_NEAR(circles[i]->Number("cx"), centre.x, 0.1) << i;
    EXPECT_NEAR(circles[i]->Number("cy"), centre.y, 0.1) << i;
  }
  std::string texts;
  for (const XmlElement* e : map.Doc().All("text")) texts += e->text + "|";
  EXPECT_NE(texts.find("|faint: replaced by another (1)|"), std::string::npos) << texts;
  EXPECT_NE(texts.find("|landed out: QOUT, 12.0 nm from the finish|"), std::string::npos) << texts;
}

TEST(FlightMap, MarksTheMomentsWhereTheyHappened) {
  FlightRecord record = simhost_test::SyntheticFlight();
  // The fixture's glider is still circling when the record ends, so its touchdown is added by hand
  // to get the sixth marker.
  record.userTouchdown = Moment{690.0, simhost_test::FromRunway(3000.0, 400.0)};
  const ReadMap map(record);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(map.Svg(), "map-moments"));
  const struct {
    const char* label;
    MapPoint where;
  } marks[] = {{"base point", *record.basePoint},
               {"touchdown point", *record.touchdownPoint},
               {"release, 2520 ft", record.release->where},
               {"tow aircraft touchdown", record.tugTouchdown->where},
               {"tow aircraft stop", record.tugStopped->where},
               {"glider touchdown", record.userTouchdown->where}};
  const auto groups = map.Doc().All("g", "marker");
  // An exact count, so a marker not listed above fails the test as well as a missing one.
  EXPECT_EQ(groups.size(), std::size(marks));
  for (const auto& m : marks) {
    const XmlElement* symbol = nullptr;
    for (const XmlElement* g : groups) {
      // A symbol, its label and perhaps a leader line between them.
      const auto children = map.Doc().Children(*g);
      // A group is recognised by a text child equal to the label. Its symbol is then the child
      // that is neither text nor leader line; without a match the pointer stays null and the
      // assertion below names the label.
      const bool labelled = std::any_of(children.begin(), children.end(),
                                        [&](const XmlElement* e) { return e->name == "text" && e->text == m.label; });
      for (const XmlElement* e : children) {
        if (labelled && e->name != "text" && !e->HasClass("leader")) symbol = e;
      }
    }
    ASSERT_NE(symbol, nullptr) << m.label;
    const SvgPoint at = SymbolCentre(*symbol), expected = map.Expected(m.where);
    EXPECT_NEAR(at.x, expected.x, 0.2) << m.label;
    EXPECT_NEAR(at.y, expected.y, 0.2) << m.label;
  }
}

TEST(FlightMap, ShowsTheTaskItsLegsAndZonesWhereTheyLie) {
  FlightRecord record = simhost_test::SyntheticFlight();
  record.task = simhost_test::SyntheticTask();
  const ReadMap map(record);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(map.Svg(), "map-task"));
  const simhost::task::Task& task = *record.task;
  // The altitude of zero is only a filler, since Expected ignores it. The order is that of flying
  // the task, which the corners of the legs must follow.
  const MapPoint points[] = {{task.start.x, task.start.y, 0.0},
                             {task.turnpoints[0].x, task.turnpoints[0].y, 0.0},
                             {task.turnpoints[1].x, task.turnpoints[1].y, 0.0},
                             {task.finish.x, task.finish.y, 0.0}};
  const auto legs = map.Doc().All("polyline", "task-legs");
  ASSERT_EQ(legs.size(), 1u);
  const auto corners = simhost_test::PolylinePoints(*legs[0]);
  ASSERT_EQ(corners.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(corners[i].x, map.Expected(points[i]).x, 0.1) << i;
    EXPECT_NEAR(corners[i].y, map.Expected(points[i]).y, 0.1) << i;
  }
  // A line at the start and the finish, the cylinder at its radius, the
  // sector's wedge from its point.
  const auto lines = map.Doc().All("line", "task-zone");
  const auto circles = map.Doc().All("circle", "task-zone");
  const auto wedges = map.Doc().All("path", "task-zone");
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(circles.size(), 1u);
  ASSERT_EQ(wedges.size(), 1u);
  const SvgPoint across{lines[0]->Number("x2") - lines[0]->Number("x1"),
                        lines[0]->Number("y2") - lines[0]->Number("y1")};
  const SvgPoint along{corners[1].x - corners[0].x, corners[1].y - corners[0].y};
  // The zone's size of 3000 ft reaches to either side of the point, so the whole line is 6000 ft
  // long, or 60 pixels at 0.01 pixels per foot.
  EXPECT_NEAR(std::hypot(across.x, across.y), 2.0 * 3000.0 * map.PixelsPerFoot(), 0.3);
  // The dot product over both lengths is the cosine of the angle between the line and the leg. A
  // limit of 0.002 allows about 0.1 degrees off square, whichever way round the line is drawn.
  EXPECT_NEAR((across.x * along.x + across.y * along.y) / std::hypot(across.x, across.y) / std::hypot(along.x, along.y),
              0.0, 0.002)
      << "the start line across the first leg";
  EXPECT_NEAR(circles[0]->Number("r"), 1000.0 * map.PixelsPerFoot(), 0.01);
  const SvgPoint farm = map.Expected(points[2]);
  // Searching backwards from position 0 can match only at the start, so this tests that the path
  // begins with a move to the sector's point, written to one decimal, then a line. The wedge's
  // extent is not tested.
  EXPECT_EQ(wedges[0]->Attribute("d")->rfind("M" + SvgNumber(farm.x, 1) + "," + SvgNumber(farm.y, 1) + "L", 0), 0u);
  std::string texts;
  for (const XmlElement* e : map.Doc().All("text")) texts += e->text + "|";
  for (const char* label : {"|start Line|", "|1 Thermal|", "|2 Farm|", "|finish Field|"})
    EXPECT_NE(texts.find(label), std::string::npos) << texts;
}

TEST(FlightMap, HalfAnHourAtSixtyFramesStaysSmall) {
  const FlightRecord record = simhost_test::SyntheticFlight(1.0 / 60.0, 1800.0);
  // 1800 s at 60 frames a second is about 108000 samples. The check makes sure the record really
  // is that long, as the size limit below would mean little for a short one.
  ASSERT_GT(record.samples.size(), 100000u);
  const ReadMap map(record);
  // That is under two bytes a sample, which cannot be met by writing out every position.
  EXPECT_LT(map.Svg().size(), 200'000u);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(map.Svg(), "map-long"));
  // Points a pixel apart at least, but the last, which is where the flight ended.
  const auto glider = map.Doc().All("polyline", "glider-track");
  ASSERT_EQ(glider.size(), 1u);
  const auto points = simhost_test::PolylinePoints(*glider[0]);
  // The bound leaves out the last pair, as the final point is kept however close it lies to the
  // one before. The limit of 0.9 instead of 1 gives some slack for coordinates rounded when
  // written as text.
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    ASSERT_GE(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y), 0.9) << i;
  }
  const SvgPoint end = map.Expected(record.samples.back().user.position);
  EXPECT_NEAR(points.back().x, end.x, 0.1);
  EXPECT_NEAR(points.back().y, end.y, 0.1);
}

}  // namespace
