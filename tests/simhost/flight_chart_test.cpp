// The chart: each quantity in its panel against its own axis, the moments on
// the time axis where they happened, gaps where values were absent, and a long
// flight kept small without losing its extremes.
#include "tools/simhost/pictures/flight_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simhost/flight_fixture.h"
#include "tests/simhost/svg_check.h"

namespace {

using namespace simhost::record;
using namespace simhost::pictures;
using simhost_test::XmlDocument;
using simhost_test::XmlElement;

// The analysis runs afresh on the record passed in, so a test has to finish editing the samples or
// the task before it calls this.
std::string Chart(const FlightRecord& record) {
  std::ostringstream out;
  WriteFlightChart(record, simhost::analysis::AnalyseFlight(record), out);
  return out.str();
}

// An axis read back from two of its tick labels: value to pixel.
struct Axis {
  // The defaults form an identity scale, so an axis that could not be read still gives finite
  // numbers instead of a division by zero. An axis that was read needs two ticks with different
  // values.
  double value0 = 0, pixel0 = 0, value1 = 1, pixel1 = 1;
  double At(double value) const { return pixel0 + (value - value0) / (value1 - value0) * (pixel1 - pixel0); }
};

// The first and last labels of the group of class `ticks`, along x or y.
Axis ReadAxis(const XmlDocument& doc, const char* ticks, bool alongX) {
  // Exactly one group must match, or the labels of two axes could be confused. Failures go through
  // ADD_FAILURE because gtest's ASSERT macros return no value and cannot be used in a function
  // that returns an Axis.
  const auto groups = doc.All("g", ticks);
  if (groups.size() != 1) {
    ADD_FAILURE() << "no " << ticks;
    return {};
  }
  const auto labels = doc.Children(*groups[0]);
  if (labels.size() < 2) {
    ADD_FAILURE() << "fewer than two ticks in " << ticks;
    return {};
  }
  const auto read = [&](const XmlElement* e, double& value, double& pixel) {
    // The pixel is the position of the label, not of the value it names, so on a vertical axis
    // callers subtract 4.5 from what At returns.
    value = std::stod(e->text);
    pixel = alongX ? e->Number("x") : e->Number("y");
  };
  Axis axis;
  // The outermost ticks give the longest span, which keeps rounding in the written coordinates
  // from growing when values between them are worked out.
  read(labels.front(), axis.value0, axis.pixel0);
  read(labels.back(), axis.value1, axis.pixel1);
  return axis;
}

std::vector<SvgPoint> AllPoints(const XmlDocument& doc, const char* cls) {
  std::vector<SvgPoint> points;
  // Pieces separated by gaps are joined in document order. That suits searches and counts, but a
  // test of where a line breaks has to read the polylines one by one.
  for (const XmlElement* line : doc.All("polyline", cls)) {
    const auto p = simhost_test::PolylinePoints(*line);
    points.insert(points.end(), p.begin(), p.end());
  }
  return points;
}

TEST(FlightChart, EachQuantityInItsPanelAgainstItsAxis) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const std::string svg = Chart(record);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(svg, "chart"));
  const XmlDocument doc = simhost_test::ReadXml(svg);
  EXPECT_NE(doc.All("title")[0]->text.find(record.scenarioName), std::string::npos);

  const Axis time = ReadAxis(doc, "time-ticks", true);
  const Axis altitude = ReadAxis(doc, "altitude-ticks", false);
  const Axis needle = ReadAxis(doc, "needle-ticks", false);
  const Axis temperature = ReadAxis(doc, "temperature-ticks", false);
  // Tick labels sit 4.5 px below the value they name.
  const auto y = [](const Axis& axis, double value) { return axis.At(value) - 4.5; };

  const XmlElement& field = *doc.All("line", "field-elevation").at(0);
  EXPECT_NEAR(field.Number("y1"), y(altitude, simhost_test::kFieldElevation), 0.15);
  const XmlElement& zero = *doc.All("line", "needle-zero").at(0);
  EXPECT_NEAR(zero.Number("y1"), y(needle, 0.0), 0.15);

  // Sampled values land where their axes put them: at release, on tow, and
  // after the weather change.
  const struct {
    const char* line;
    const Axis* axis;
    double seconds;
    double value;
  } points[] = {
      {"glider-altitude", &altitude, simhost_test::moment::kRelease, record.release->where.altitude},
      {"tug-altitude", &altitude, 100.0, record.samples[199].tug.position.altitude},
      {"needle", &needle, 100.0, 500.0},
      {"needle", &needle, 300.0, -200.0},
      {"surface-temperature", &temperature, 100.0, 75.0},
      {"surface-temperature", &temperature, 650.0, 72.0},
  };
  // The expected values follow from the synthetic flight: 100 s lies in the 500 ft/min tow, 300 s
  // in the 200 ft/min glide, and by 650 s the temperature has gone from 75 to 72. The first sample
  // is at one frame, not at zero, so samples[199] is frame 200, which is 100 s at half a second a
  // frame.
  for (const auto& p : points) {
    const auto line = AllPoints(doc, p.line);
    ASSERT_FALSE(line.empty()) << p.line;
    // The time axis is labelled in minutes, so 650 s is looked up as 10.83.
    const double x = time.At(p.seconds / 60.0);
    // The line need not have a vertex at exactly this time, so the nearest one in x stands for it.
    // The x check below then keeps a distant vertex at the right height from passing.
    const auto nearest = std::min_element(line.begin(), line.end(), [&](const SvgPoint& a, const SvgPoint& b) {
      return std::abs(a.x - x) < std::abs(b.x - x);
    });
    EXPECT_NEAR(nearest->x, x, 1.5) << p.line << " at " << p.seconds;
    EXPECT_NEAR(nearest->y, y(*p.axis, p.value), 1.0) << p.line << " at " << p.seconds;
  }
}

TEST(FlightChart, MarksTheMomentsOnTheTimeAxis) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const XmlDocument doc = simhost_test::ReadXml(Chart(record));
  const Axis time = ReadAxis(doc, "time-ticks", true);
  const struct {
    const char* label;
    double seconds;
  } expected[] = {{"tow start", simhost_test::moment::kTowStart},
                  {"release", simhost_test::moment::kRelease},
                  {"tow aircraft touchdown", simhost_test::moment::kTugTouchdown},
                  {"tow aircraft stop", simhost_test::moment::kTugStopped},
                  {"weather change", simhost_test::moment::kWeatherChange}};
  const auto marks = doc.All("g", "mark");
  // The count is exact: this flight has no task, so no task marks, and the weather in force at
  // time 0 is no change. ASSERT also keeps expected[i] inside its array.
  ASSERT_EQ(marks.size(), std::size(expected));
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const auto parts = doc.Children(*marks[i]);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1]->text, expected[i].label);
    EXPECT_NEAR(parts[0]->Number("x1"), time.At(expected[i].seconds / 60.0), 0.15) << expected[i].label;
    EXPECT_EQ(parts[0]->Number("x1"), parts[0]->Number("x2"));
  }
}

TEST(FlightChart, MarksTheTaskStartAndEachTurnpointAchieved) {
  FlightRecord record = simhost_test::SyntheticFlight();
  record.task = simhost_test::SyntheticTask();
  const std::string svg = Chart(record);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(svg, "chart-task"));
  const XmlDocument doc = simhost_test::ReadXml(svg);
  const Axis time = ReadAxis(doc, "time-ticks", true);
  // Across the line gliding north from the release, then into the thermal.
  const auto task = simhost::analysis::AnalyseFlight(record).task;
  // Only Thermal is achieved, because the glider stays circling there and never goes on to Farm.
  // This has to be an ASSERT, since the lines below dereference the optionals and index the
  // turnpoints.
  ASSERT_TRUE(task && task->startSeconds && task->turnpointSeconds.size() == 1u);
  EXPECT_GT(*task->startSeconds, simhost_test::moment::kRelease);
  EXPECT_LT(*task->startSeconds, task->turnpointSeconds[0]);
  const struct {
    const char* label;
    double seconds;
  } expected[] = {{"start", *task->startSeconds}, {"1 Thermal", task->turnpointSeconds[0]}};
  for (const auto& e : expected) {
    const XmlElement* line = nullptr;
    // The flight's own moments are drawn with the same class, so each task mark is found by its
    // label and not by its position in the list.
    for (const XmlElement* mark : doc.All("g", "mark")) {
      const auto parts = doc.Children(*mark);
      if (parts.size() == 2 && parts[1]->text == e.label) line = parts[0];
    }
    ASSERT_NE(line, nullptr) << e.label;
    EXPECT_NEAR(line->Number("x1"), time.At(e.seconds / 60.0), 0.15) << e.label;
  }
}

TEST(FlightChart, LinesBreakWhereValuesAreAbsent) {
  FlightRecord record = simhost_test::SyntheticFlight();
  // The tow aircraft back for a few seconds after its removal.
  for (FrameSample& s : record.samples) {
    // The tow aircraft is already gone by 650 s, so these ten seconds make a second stretch of
    // presence with absence on both sides. The glider's position gives it an altitude to draw.
    if (s.simSeconds >= 650.0 && s.simSeconds < 660.0) {
      s.tug.present = true;
      s.tug.position = s.user.position;
    }
  }
  const XmlDocument doc = simhost_test::ReadXml(Chart(record));
  const Axis time = ReadAxis(doc, "time-ticks", true);
  const auto tug = doc.All("polyline", "tug-altitude");
  ASSERT_EQ(tug.size(), 2u);
  // One polyline across the gap would draw 63 s of flight that never took place, from 587 s to 650
  // s.
  EXPECT_NEAR(simhost_test::PolylinePoints(*tug[0]).back().x, time.At(587.0 / 60.0), 1.0);
  EXPECT_NEAR(simhost_test::PolylinePoints(*tug[1]).front().x, time.At(650.0 / 60.0), 1.0);
  // The needle starts with its first value.
  const auto needle = doc.All("polyline", "needle");
  ASSERT_EQ(needle.size(), 1u);
  EXPECT_NEAR(simhost_test::PolylinePoints(*needle[0]).front().x, time.At(5.0 / 60.0), 1.0);
}

TEST(FlightChart, HalfAnHourAtSixtyFramesStaysSmallAndKeepsItsExtremes) {
  FlightRecord record = simhost_test::SyntheticFlight(1.0 / 60.0, 1800.0);
  // One frame of strong lift and one of strong sink among thousands.
  record.samples[70000].needle = 900.0;
  // Index 70000 is about 1167 s and 90000 about 1500 s. Both fall in the circling, where the
  // needle stands at 300, and both values lie outside the flight's own range of -200 to 500.
  record.samples[90000].needle = -700.0;
  const std::string svg = Chart(record);
  // The flight has 1800 * 60 = 108,000 samples, so this limit is under 3 bytes a sample and a
  // vertex for each one cannot fit.
  EXPECT_LT(svg.size(), 300'000u);
  ASSERT_TRUE(simhost_test::IsDrawableSvg(svg, "chart-long"));
  const XmlDocument doc = simhost_test::ReadXml(svg);
  for (const char* cls : {"glider-altitude", "tug-altitude", "needle", "surface-temperature"}) {
    EXPECT_LT(AllPoints(doc, cls).size(), 4000u) << cls;  // a few points per pixel column
  }
  const Axis needle = ReadAxis(doc, "needle-ticks", false);
  const auto points = AllPoints(doc, "needle");
  // SVG y grows downward, so the smallest y is the highest needle value: the minimum is the 900
  // and the maximum the -700.
  const auto [top, bottom] =
      std::minmax_element(points.begin(), points.end(), [](const SvgPoint& a, const SvgPoint& b) { return a.y < b.y; });
  // The tolerance is tight on purpose: thinning by averages, or by keeping every nth sample, would
  // flatten or drop a spike one frame long.
  EXPECT_NEAR(top->y, needle.At(900.0) - 4.5, 0.15);
  EXPECT_NEAR(bottom->y, needle.At(-700.0) - 4.5, 0.15);
}

}  // namespace
