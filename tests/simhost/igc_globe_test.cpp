// The IGC log laid on every part of the globe, read back by gpsbabel: in both
// hemispheres, across the prime meridian, the date line and the equator, and
// below sea level, every fix is where the track was at its second; and a
// declared task reads back as a route, each point where the task has it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/host_fixture.h"
#include "tools/simhost/record/igc_log.h"

namespace {

namespace fs = std::filesystem;
using simhost::record::FrameSample;
using simhost::record::GlobeAnchor;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Fix {
  double latitude, longitude, metres;
  int seconds;  // of the day
};

// gpsbabel's unicsv: No,Latitude,Longitude,Altitude,Date,Time; an altitude of
// 0 m it leaves empty.
std::vector<Fix> Fixes(const std::string& csv) {
  std::stringstream in(csv);
  std::string line;
  std::getline(in, line);
  std::vector<Fix> fixes;
  while (std::getline(in, line)) {
    std::vector<std::string> c;
    std::stringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) c.push_back(cell);
    const std::string& t = c.at(5);
    fixes.push_back({std::stod(c.at(1)), std::stod(c.at(2)), c.at(3).empty() ? 0.0 : std::stod(c.at(3)),
                     std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2))});
  }
  return fixes;
}

TEST(IgcGlobe, EveryFixGpsbabelReadsIsWhereTheTrackWasOnEveryPartOfTheGlobe) {
  if (std::string(SIMHOST_GPSBABEL).empty()) GTEST_SKIP() << "no gpsbabel (tools/need-packages installs it)";
  struct Case {
    const char* what;
    GlobeAnchor anchor;
    double north, east, up;  // arc-seconds and feet a second
    double feet;             // at the start
  };
  const Case cases[] = {
      {"north and east", {47.5, 8.5, 0.0}, 1.0, 0.5, 3.0, 4000.0},
      {"south and west", {-33.9, -70.6, 0.0}, -1.0, -0.7, -2.0, 3000.0},
      // Each crossing about halfway: 0.6 arc-seconds a second east at 51.48°
      // is 0.00027° of longitude. The clock is UTC: no zone.
      {"across the prime meridian, eastward", {51.48, -0.01, 0.0}, 0.0, 0.6, 0.0, 300.0},
      {"across the prime meridian, westward", {-5.0, 0.01, 0.0}, 0.2, -0.5, 0.0, 300.0},
      {"across the date line, eastward", {-17.8, 179.99, 0.0}, 0.0, 0.6, 1.0, 2000.0},
      {"across the date line, westward", {64.0, -179.99, 0.0}, 0.3, -0.3, 1.0, 2000.0},
      {"across the equator, southward", {0.01, 30.0, 0.0}, -1.0, 0.0, 0.0, 1000.0},
      {"below sea level, and climbing above it", {31.5, 35.5, 0.0}, 0.3, 0.3, 20.0, -1400.0},
  };
  testing_support::ScratchFolder scratch;
  constexpr int kSeconds = 100;
  constexpr double kFrame = 0.25;
  constexpr int kStart = 12 * 3600 + 34 * 60 + 56;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path igc = scratch.Path() / "flight.igc", csv = scratch.Path() / "fixes.csv",
                   warnings = scratch.Path() / "gpsbabel.txt";
    const auto at = [&](double t) {
      FrameSample s;
      s.simSeconds = t;
      s.frameSeconds = kFrame;
      s.clock.secondsOfDay = kStart + t;
      s.user.present = true;
      s.user.position = {c.north * t, c.east * t, c.feet + c.up * t};
      return s;
    };
    {
      std::ofstream out(igc, std::ios::binary);
      simhost::record::IgcWriter writer(out, {"Trainer", "1.0", ""}, c.anchor);
      for (int i = 1; i <= kSeconds / kFrame; ++i) writer.Add(at(i * kFrame));
    }
    const std::string read = "'" SIMHOST_GPSBABEL "' -t -i igc -f '" + igc.string() + "' -o unicsv -F '" +
                             csv.string() + "' 2>'" + warnings.string() + "'";
    ASSERT_EQ(std::system(read.c_str()), 0) << Slurp(warnings);
    EXPECT_EQ(Slurp(warnings), "");
    // Two tracks, of the pressure and of the GNSS altitudes: the same figures.
    const std::vector<Fix> both = Fixes(Slurp(csv));
    ASSERT_EQ(both.size(), 2u * kSeconds);
    // On a sphere of the WGS-84 equator's radius by distance, each fix's
    // longitude from its own latitude.
    const double degreesPerArcSecond = 6076.0 / 60.0 * 0.3048 / (6378137.0 * std::numbers::pi / 180.0);
    // Half the thousandth of a minute, and what unicsv's six decimals lose.
    const double angle = 0.0005 / 60.0 + 1e-6;
    bool crossed = false;
    for (int k = 1; k <= kSeconds; ++k) {
      SCOPED_TRACE(::testing::Message() << "second " << k);
      const FrameSample s = at(k);
      const double latitude = c.anchor.latitude + s.user.position.x * degreesPerArcSecond;
      const double longitude = std::remainder(
          c.anchor.longitude + s.user.position.y * degreesPerArcSecond / std::cos(latitude * std::numbers::pi / 180.0),
          360.0);
      for (const Fix& f : {both[k - 1], both[kSeconds + k - 1]}) {
        ASSERT_NEAR(f.latitude, latitude, angle);
        // Across the date line, 180 and -180 are the same meridian.
        ASSERT_NEAR(std::remainder(f.longitude - longitude, 360.0), 0.0, angle);
        ASSERT_NEAR(f.metres, s.user.position.altitude * 0.3048, 0.5 + 1e-6);
        ASSERT_EQ(f.seconds, kStart + k);
      }
      crossed = crossed || std::signbit(both[k - 1].latitude) != std::signbit(both[0].latitude) ||
                std::signbit(both[k - 1].longitude) != std::signbit(both[0].longitude) ||
                std::signbit(both[k - 1].metres) != std::signbit(both[0].metres);
    }
    if (std::string(c.what).find("across") != std::string::npos || c.feet < 0.0) {
      EXPECT_TRUE(crossed) << "the track crosses nothing";
    }
  }
}

TEST(IgcGlobe, TheDeclaredTaskReadsBackAsARouteWhereItsPointsLie) {
  if (std::string(SIMHOST_GPSBABEL).empty()) GTEST_SKIP() << "no gpsbabel (tools/need-packages installs it)";
  // A triangle of some 30 km from the takeoff, in both hemispheres.
  simhost::task::Task task;
  task.start = {"Field", 100.0, -50.0, simhost::task::ZoneKind::kLine, 3280.0};
  task.turnpoints = {{"Ridge", 600.0, 300.0, simhost::task::ZoneKind::kSector, 1640.0},
                     {"Lake", -200.0, 700.0, simhost::task::ZoneKind::kCylinder, 1640.0}};
  task.finish = {"Field", 100.0, -50.0, simhost::task::ZoneKind::kCylinder, 3280.0};
  const GlobeAnchor anchors[] = {{47.5, 8.5, 1.0, 0.0}, {-33.9, -70.6, -4.0, 0.0}};
  testing_support::ScratchFolder scratch;
  const fs::path igc = scratch.Path() / "task.igc", csv = scratch.Path() / "route.csv",
                 warnings = scratch.Path() / "gpsbabel.txt";
  for (const GlobeAnchor& anchor : anchors) {
    SCOPED_TRACE(anchor.latitude);
    {
      std::ofstream out(igc, std::ios::binary);
      simhost::record::IgcWriter writer(out, {"Trainer", "1.0", "", task}, anchor);
      FrameSample s;
      s.user.position = {100.0, -50.0, 1000.0};
      for (int i = 1; i <= 3; ++i) {
        s.simSeconds = i;
        s.clock.secondsOfDay = 11 * 3600.0 + i;
        writer.Add(s);
      }
    }
    const std::string read = "'" SIMHOST_GPSBABEL "' -r -i igc -f '" + igc.string() + "' -o unicsv -F '" +
                             csv.string() + "' 2>'" + warnings.string() + "'";
    ASSERT_EQ(std::system(read.c_str()), 0) << Slurp(warnings);
    EXPECT_EQ(Slurp(warnings), "");
    std::stringstream in(Slurp(csv));
    std::string line;
    std::getline(in, line);
    ASSERT_EQ(line, "No,Latitude,Longitude,Name,Description,Date,Time\r");
    const double degreesPerArcSecond = 6076.0 / 60.0 * 0.3048 / (6378137.0 * std::numbers::pi / 180.0);
    const double angle = 0.0005 / 60.0 + 1e-6;
    struct Point {
      const char *name, *text;
      double x, y;
    };
    const Point route[] = {{"TAKEOFF", "Takeoff", 100.0, -50.0}, {"START", "Field", 100.0, -50.0},
                           {"TURN01", "Ridge", 600.0, 300.0},    {"TURN02", "Lake", -200.0, 700.0},
                           {"FINISH", "Field", 100.0, -50.0},    {"LANDING", "Landing", 100.0, -50.0}};
    // Declared as the flight began: 11:00 local is UTC an hour earlier, or four later.
    const std::string declared = anchor.latitude > 0.0 ? "10:00:00" : "15:00:00";
    for (const Point& p : route) {
      ASSERT_TRUE(std::getline(in, line)) << p.name;
      std::vector<std::string> c;
      std::stringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) c.push_back(cell);
      ASSERT_EQ(c.size(), 7u) << line;
      EXPECT_EQ(c[3], std::string("\"") + p.name + "\"");
      EXPECT_EQ(c[4], std::string("\"") + p.text + "\"");
      const double latitude = anchor.latitude + p.x * degreesPerArcSecond;
      const double longitude =
          anchor.longitude + p.y * degreesPerArcSecond / std::cos(latitude * std::numbers::pi / 180.0);
      EXPECT_NEAR(std::stod(c[1]), latitude, angle) << p.name;
      EXPECT_NEAR(std::stod(c[2]), longitude, angle) << p.name;
      EXPECT_EQ(c[6].substr(0, 8), declared);
    }
    EXPECT_FALSE(std::getline(in, line)) << "nothing after the landing";
  }
}

}  // namespace
