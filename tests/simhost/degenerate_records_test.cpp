// Records with little or broken content still give a trace of the right shape
// and pictures that a viewer can draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <tuple>

#include "tests/simhost/flight_fixture.h"
#include "tests/simhost/svg_check.h"
#include "tools/simhost/pictures/flight_chart.h"
#include "tools/simhost/pictures/flight_map.h"
#include "tools/simhost/record/trace_csv.h"

namespace {

using namespace simhost::record;
using namespace simhost::pictures;

// Feeds damaged or nearly empty flight records to the trace, map and chart writers and checks what
// comes out. Small builders start from a synthetic flight or a blank record and spoil part of it.
// The test writes the trace, analyses the record, adds broken climbs to the analysis and draws
// both pictures from the two together. The trace must keep its row and column counts, and the
// pictures must pass the drawable check.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

FlightRecord Flight() { return simhost_test::SyntheticFlight(2.0, 700.0); }

FlightRecord OneSample() {
  FlightRecord r = Flight();
  r.samples.resize(1);
  return r;
}

FlightRecord NoTowAircraft() {
  FlightRecord r = Flight();
  for (FrameSample& s : r.samples) s.tug = AircraftSample{};
  r.tugTouchdown.reset();
  r.tugStopped.reset();
  return r;
}

FlightRecord NoThermalsNoRunway() {
  FlightRecord r = Flight();
  for (FrameSample& s : r.samples) s.thermals = {};
  r.thermalRadiusFeet = 0.0;
  r.runways.clear();
  return r;
}

// Everything in one place at one moment.
FlightRecord AllIdentical() {
  // The 50 samples are copies of one, so position, altitude and time all span a range of zero
  // width; a scale computed as size over range would divide by zero.
  FlightRecord r;
  FrameSample s;
  s.user.present = s.tug.present = true;
  s.user.position = s.tug.position = MapPoint{6000.0, 6000.0, 500.0};
  s.hasNeedle = true;
  s.thermals[0] = ThermalSample{true, 6000.0, 6000.0};
  r.samples.assign(50, s);
  r.runways.push_back({s.user.position, s.user.position});
  r.basePoint = r.touchdownPoint = s.user.position;
  r.towStart = r.release = r.tugTouchdown = r.tugStopped = r.userTouchdown = Moment{0.0, s.user.position};
  r.fieldElevationFeet = 500.0;
  r.thermalRadiusFeet = 1500.0;
  return r;
}

// Values that are not numbers, infinite or absurd, here and there and in
// everything the record holds once.
FlightRecord Broken(double bad) {
  FlightRecord r = Flight();
  for (std::size_t i = 0; i < r.samples.size(); i += 7) {
    FrameSample& s = r.samples[i];
    s.simSeconds = bad;
    s.user.position = MapPoint{bad, bad, bad};
    s.tug.position.altitude = bad;
    s.needle = bad;
    s.user.groundSpeedKnots = s.user.verticalSpeedFpm = bad;
    s.windFromDegrees = s.windKnots = bad;
    s.thermals[2] = ThermalSample{true, bad, 6000.0};
  }
  // Neither 3 nor 5 is a multiple of 7, so these samples are broken in one coordinate only. The
  // indexing needs at least six samples, and the dereferences below need the synthetic flight to
  // have set those moments and the base point.
  r.samples[3].user.position.y = bad;
  r.samples[5].tug.position.x = bad;
  r.fieldElevationFeet = bad;
  r.thermalRadiusFeet = bad;
  r.runways.push_back({MapPoint{bad, 6000.0, 500.0}, MapPoint{6000.0, 6000.0, 500.0}});
  r.basePoint->x = bad;
  r.release->where.y = bad;
  r.tugTouchdown->simSeconds = bad;
  r.weather.push_back({bad, WeatherSample{}});
  return r;
}

// Every point but the first runway's end broken: nothing left to fit.
FlightRecord OnlyBroken() {
  FlightRecord r = Broken(kNan);
  for (FrameSample& s : r.samples) {
    s.simSeconds = kNan;
    // Each coordinate gets a different non-finite value, so a check for NaN alone would miss two
    // of the three.
    s.user.position = s.tug.position = MapPoint{kNan, kInf, -kInf};
    s.needle = kNan;
  }
  // This also drops the runway Broken added, whose far end is a good point.
  r.runways.clear();
  return r;
}

FlightRecord MarkupInTheName() {
  FlightRecord r = Flight();
  // The angle brackets and the ampersand need escaping in SVG text, and character 1 may not appear
  // literally in XML.
  r.scenarioName = "<Ridge & \"Valley\">\x01";
  return r;
}

TEST(DegenerateRecords, TraceKeepsItsShapePicturesStayDrawable) {
  const struct {
    const char* name;
    std::function<FlightRecord()> make;
  } cases[] = {{"no-samples", [] { return FlightRecord{}; }},
               {"one-sample", OneSample},
               {"no-tow-aircraft", NoTowAircraft},
               {"no-thermals-no-runway", NoThermalsNoRunway},
               {"all-identical", AllIdentical},
               {"not-a-number", [] { return Broken(kNan); }},
               {"infinite", [] { return Broken(kInf); }},
               {"minus-infinite", [] { return Broken(-kInf); }},
               {"absurdly-large", [] { return Broken(1e300); }},
               {"only-broken", OnlyBroken},
               {"markup-in-the-name", MarkupInTheName}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FlightRecord record = c.make();
    std::ostringstream trace, map, chart;
    WriteTrace(record, trace);
    simhost::analysis::FlightAnalysis analysis = simhost::analysis::AnalyseFlight(record);
    // And climbs of broken figures, whatever the record.
    for (const auto& [start, gain, knots] : {std::tuple{kNan, kInf, kNan}, std::tuple{10.0, 1e300, -1e300}}) {
      // The climbs are added after the analysis, so the pictures must cope with these figures
      // whether or not the analysis could produce them. The second has sound times, 10 to 20 s,
      // with an absurd gain and rate.
      simhost::analysis::Climb& climb = analysis.climbs.emplace_back();
      climb.startSeconds = start;
      climb.endSeconds = 20.0;
      climb.gainFeet = gain;
      climb.averageClimbKnots = knots;
    }
    WriteFlightMap(record, analysis, map);
    WriteFlightChart(record, analysis, chart);

    std::istringstream lines(trace.str());
    std::string line;
    std::size_t rows = 0;
    while (std::getline(lines, line)) {
      // 35 commas make 36 columns, in the header as in the rows; a broken value must still leave
      // its separators, and no field may hold a comma.
      EXPECT_EQ(std::count(line.begin(), line.end(), ','), 35) << "row " << rows;
      ++rows;
    }
    // The extra row is the header, so a record without samples still gives one line.
    EXPECT_EQ(rows, record.samples.size() + 1);
    EXPECT_TRUE(simhost_test::IsDrawableSvg(map.str(), std::string("map-") + c.name));
    EXPECT_TRUE(simhost_test::IsDrawableSvg(chart.str(), std::string("chart-") + c.name));
  }
}

}  // namespace
