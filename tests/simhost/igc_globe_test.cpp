// The IGC log laid on every part of the globe, read back by gpsbabel: in both
// hemispheres, across the prime meridian, the date line and the equator, and
// below sea level, every fix is where the track was at its second.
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

}  // namespace
