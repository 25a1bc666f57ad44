// simhost's own IGC logs read back as flight records: where every fix puts
// the glider against the trace, the task against the scenario's, the climbs
// against the flight's own summary. The log keeps one fix a second, each to
// a thousandth of a minute and a metre, and that is all it can be held to.
#include "tools/simhost/igc/logged_flight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simhost/simhost_process.h"
#include "tools/simhost/igc/igc_file.h"
#include "tools/simhost/record/igc_log.h"
#include "tools/simhost/scenario/scenario_file.h"

namespace {

namespace fs = std::filesystem;

struct TraceRow {
  double seconds, x, y, feet;
};

std::vector<TraceRow> LoggedTraceRows(const fs::path& trace) {
  std::ifstream in(trace);
  std::string line;
  std::getline(in, line);
  std::vector<TraceRow> rows;
  while (std::getline(in, line)) {
    std::stringstream cells(line);
    std::vector<std::string> c;
    for (std::string cell; std::getline(cells, cell, ',');) c.push_back(cell);
    rows.push_back({std::stod(c.at(1)), std::stod(c.at(4)), std::stod(c.at(5)), std::stod(c.at(6))});
  }
  return rows;
}

fs::path Shipped(const std::string& name) { return fs::path(GLIDING_SOURCE_DIR) / "scenarios" / (name + ".toml"); }

class LoggedFlight : public ::testing::Test, protected testing_support::SimhostRun {
 protected:
  // Flies the shipped scenario into a folder of its name; its log read back.
  simhost::igc::LoggedFlight Flown(const std::string& name, const std::string& options = "") {
    const testing_support::Outcome o =
        Simhost("run -q --output " + name + " " + options + " '" + Shipped(name).string() + "'");
    EXPECT_TRUE(o.status == 0 || o.status == 1) << o.err;
    log_ = simhost::igc::ReadIgcFile(Path() / name / "flight.igc");
    return simhost::igc::FlightOfLog(log_);
  }
  simhost::igc::IgcFlight log_;
};

// Half the last digit of a fix's minutes, in degrees.
constexpr double kAngle = 0.0005 / 60.0 + 1e-12;
constexpr double kMetresPerFoot = 0.3048;

TEST_F(LoggedFlight, EveryFixLiesWhereTheTraceHadTheGliderNorthAndSouth) {
  for (const std::string name : {"default", "southern-afternoon"}) {
    const simhost::igc::LoggedFlight flight = Flown(name, "-d 900");
    simhost::scenario::Scenario scenario = simhost::scenario::ReadScenario(Shipped(name));
    simhost::record::GlobeAnchor flown = scenario.anchor;
    flown.meridianY = scenario.user.position.y;
    const simhost::record::FlightRecord& r = flight.record;
    ASSERT_EQ(r.samples.size(), log_.fixes.size()) << name;
    // The anchor at the first fix, in its hemispheres.
    EXPECT_EQ(r.anchor.latitude, log_.fixes.front().latitude) << name;
    EXPECT_EQ(r.anchor.latitude < 0.0, scenario.anchor.latitude < 0.0) << name;
    EXPECT_EQ(r.anchor.longitude < 0.0, scenario.anchor.longitude < 0.0) << name;

    const std::vector<TraceRow> rows = LoggedTraceRows(Path() / name / "trace.csv");
    std::size_t row = 0;
    int bad = 0;
    for (std::size_t i = 0; i < r.samples.size() && bad < 5; ++i) {
      const simhost::record::FrameSample& s = r.samples[i];
      // Laid back on the globe by the writer's own rule, the sample is the
      // fix it came from.
      const simhost::record::GlobePoint back = simhost::record::OnGlobe(r.anchor, s.user.position.x, s.user.position.y);
      const simhost::igc::IgcFix& f = log_.fixes[i];
      if (std::fabs(back.latitude - f.latitude) > 1e-9 || std::fabs(back.longitude - f.longitude) > 1e-9) {
        ++bad;
        ADD_FAILURE() << name << ": sample " << i << " is not its fix on the globe";
      }
      // The first fix is simulated second 1: each is the first frame at or past its second.
      const double second = s.simSeconds + 1.0;
      while (row + 1 < rows.size() && rows[row].seconds < second - 5e-5) ++row;
      bool near = false;
      for (std::size_t k = row; k <= row + 1 && k < rows.size() && !near; ++k) {
        const simhost::record::GlobePoint t = simhost::record::OnGlobe(flown, rows[k].x, rows[k].y);
        near = std::fabs(t.latitude - back.latitude) <= kAngle && std::fabs(t.longitude - back.longitude) <= kAngle &&
               std::fabs(rows[k].feet - s.user.position.altitude) <= (0.5 + 0.002) / kMetresPerFoot;
      }
      if (!near) {
        ++bad;
        ADD_FAILURE() << name << ": sample " << i << " is not where the trace had the glider at " << second << " s";
      }
    }
  }
}

TEST_F(LoggedFlight, TheDeclaredTaskIsTheScenariosWithTheDefaultZones) {
  const simhost::igc::LoggedFlight flight = Flown("cross-country", "-d 60");
  simhost::scenario::Scenario scenario = simhost::scenario::ReadScenario(Shipped("cross-country"));
  ASSERT_TRUE(scenario.task);
  simhost::record::GlobeAnchor flown = scenario.anchor;
  flown.meridianY = scenario.user.position.y;
  const auto& r = flight.record;
  ASSERT_TRUE(r.task);
  std::vector<simhost::task::TaskPoint> declared{scenario.task->start}, read{r.task->start};
  declared.insert(declared.end(), scenario.task->turnpoints.begin(), scenario.task->turnpoints.end());
  read.insert(read.end(), r.task->turnpoints.begin(), r.task->turnpoints.end());
  declared.push_back(scenario.task->finish);
  read.push_back(r.task->finish);
  ASSERT_EQ(read.size(), declared.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    const auto a = simhost::record::OnGlobe(flown, declared[i].x, declared[i].y);
    const auto b = simhost::record::OnGlobe(r.anchor, read[i].x, read[i].y);
    EXPECT_NEAR(b.latitude, a.latitude, kAngle) << i;
    EXPECT_NEAR(b.longitude, a.longitude, kAngle) << i;
    EXPECT_EQ(read[i].name, declared[i].name) << i;
  }
  EXPECT_EQ(r.task->start.zone, simhost::task::ZoneKind::kLine);
  EXPECT_EQ(r.task->finish.zone, simhost::task::ZoneKind::kCylinder);
  for (const auto& p : r.task->turnpoints) EXPECT_EQ(p.zone, simhost::task::ZoneKind::kCylinder);
}

// The climbs the analysis finds in the log are the summary's, found in the
// flight's own frames. A fix is the first frame at or past its second and
// the turn rate is taken over a second either side, so a climb's ends may
// move by a sample or two: 3 s. Its gain then moves by what the glider
// climbs in those seconds at up to 500 fpm, with each end's metre of
// rounding: 30 ft.
TEST_F(LoggedFlight, TheDefaultFlightsLogHasTheClimbsOfItsSummary) {
  simhost::igc::LoggedFlight flight = Flown("default");
  const simhost::analysis::FlightAnalysis a = simhost::igc::AnalyseLoggedFlight(flight);
  const nlohmann::json summary = nlohmann::json::parse(testing_support::Slurp(Path() / "default" / "summary.json"));
  const nlohmann::json& climbs = summary.at("thermals");
  ASSERT_EQ(a.climbs.size(), climbs.size());
  ASSERT_GE(a.climbs.size(), 2u);
  double worstSeconds = 0.0, worstFeet = 0.0;
  for (std::size_t i = 0; i < a.climbs.size(); ++i) {
    const auto& c = a.climbs[i];
    const double start = c.startSeconds + 1.0, end = c.endSeconds + 1.0;  // the first fix is second 1
    EXPECT_NEAR(start, climbs[i].at("start_s").get<double>(), 3.0) << i;
    EXPECT_NEAR(end, climbs[i].at("end_s").get<double>(), 3.0) << i;
    EXPECT_NEAR(c.gainFeet, climbs[i].at("gain_ft").get<double>(), 30.0) << i;
    worstSeconds = std::max({worstSeconds, std::fabs(start - climbs[i].at("start_s").get<double>()),
                             std::fabs(end - climbs[i].at("end_s").get<double>())});
    worstFeet = std::max(worstFeet, std::fabs(c.gainFeet - climbs[i].at("gain_ft").get<double>()));
  }
  std::printf("%zu climbs; ends at most %.1f s, gains at most %.1f ft from the summary's\n", a.climbs.size(),
              worstSeconds, worstFeet);
  // The landing from the track alone: a metre's resolution cannot tell the
  // hold-off, a foot or two over the runway for seconds, from the roll, so
  // the touchdown comes where the glider came within a few metres of it.
  ASSERT_TRUE(flight.record.userTouchdown);
  const double touchdown = summary.at("landing").at("touchdown_s").get<double>();
  EXPECT_LE(flight.record.userTouchdown->simSeconds + 1.0, touchdown + 1.0);
  EXPECT_GE(flight.record.userTouchdown->simSeconds + 1.0, touchdown - 12.0);
  ASSERT_TRUE(flight.record.userAtRest);
  EXPECT_NEAR(flight.record.userAtRest->simSeconds + 1.0, summary.at("landing").at("at_rest_s").get<double>(), 2.0);
  EXPECT_FALSE(flight.record.release);
  EXPECT_FALSE(flight.record.towStart);
}

// A made-up log flown east across the date line, climbing a metre a second:
// the map runs on across it, and the heading, speeds and climb come from
// the track and the altitudes alone, to what a thousandth of a minute of
// longitude (1.8 m here) leaves of them.
TEST(LoggedFlightMotion, HeadingAndSpeedsComeFromTheTrackAcrossTheDateLine) {
  std::string log = "AXXX001\nHFDTE150724\n";
  const double latitude = -(16.0 + 30.0 / 60.0);
  const double metresPerSecond = 30.0;
  const double degreesPerSecond = metresPerSecond / (6378137.0 * 3.14159265358979323846 / 180.0) /
                                  std::cos(latitude * 3.14159265358979323846 / 180.0);
  for (int i = 0; i < 120; ++i) {
    double longitude = 179.98 + degreesPerSecond * i;
    if (longitude > 180.0) longitude -= 360.0;
    const long thousandths = std::lround(std::fabs(longitude) * 60000.0);
    char b[64];
    std::snprintf(b, sizeof b, "B1200%02d1630000S%03ld%05ld%cA%05d%05d\n", i % 60, thousandths / 60000,
                  thousandths % 60000, longitude < 0.0 ? 'W' : 'E', 1000 + i, 1000 + i);
    if (i >= 60) b[4] = '1';
    log += b;
  }
  const simhost::igc::LoggedFlight flight = simhost::igc::FlightOfLog(simhost::igc::ReadIgc(log));
  const auto& samples = flight.record.samples;
  ASSERT_EQ(samples.size(), 120u);
  const double thousandthFeet = 0.001 / 60.0 / degreesPerSecond * metresPerSecond / 0.3048;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const auto& u = samples[i].user;
    EXPECT_EQ(samples[i].simSeconds, static_cast<double>(i));
    EXPECT_NEAR(u.position.y - samples[i - 1].user.position.y, metresPerSecond / 0.3048 / (6076.0 / 60.0),
                thousandthFeet / (6076.0 / 60.0))
        << i;
    EXPECT_NEAR(u.headingRadians * 180.0 / 3.14159265358979323846, 90.0, 0.01) << i;  // due east: no rounding across
    EXPECT_NEAR(u.groundSpeedKnots, metresPerSecond / 0.3048 * 3600.0 / 6076.0, thousandthFeet * 3600.0 / 6076.0) << i;
    EXPECT_NEAR(u.verticalSpeedFpm, 60.0 / 0.3048, 0.01) << i;
  }
  EXPECT_LT(log.find("W"), std::string::npos) << "the track crosses the date line";
  EXPECT_FALSE(flight.record.task);
}

// A log begun in flight, a minute straight, three minutes circling in a
// climb of 1.5 m/s, a minute straight: one climb, whether the recorder
// logged every second or every four (the gaps filled a second at a time,
// as the analysis sees the turn only over a second either side).
TEST(LoggedFlightMotion, AClimbIsFoundInALogOfOneFixEveryFewSeconds) {
  const double pi = 3.14159265358979323846;
  const double metresPerDegree = 6378137.0 * pi / 180.0;
  const double latitude0 = 45.0, speed = 25.0, turn = 0.25;  // m/s, rad/s: 14° a second
  for (const int step : {1, 4}) {
    std::string log = "AXXX001\nHFDTE150724\n";
    double north = 0.0, east = 0.0, heading = 0.0;
    for (int t = 0; t <= 300; ++t) {
      const bool circling = t > 60 && t <= 240;
      const double metres = 1000.0 + 1.5 * std::clamp(t - 60, 0, 180);
      if (t % step == 0) {
        const double lat = latitude0 + north / metresPerDegree;
        const double lon = 7.0 + east / metresPerDegree / std::cos(lat * pi / 180.0);
        const long a = std::lround(lat * 60000.0), o = std::lround(lon * 60000.0);
        char b[128];
        std::snprintf(b, sizeof b, "B%02d%02d%02d%02ld%05ldN%03ld%05ldEA%05ld%05ld\n", 10 + t / 3600, t / 60 % 60,
                      t % 60, a / 60000, a % 60000, o / 60000, o % 60000, std::lround(metres), std::lround(metres));
        log += b;
      }
      if (circling) heading -= turn;
      north += speed * std::cos(heading);
      east += speed * std::sin(heading);
    }
    simhost::igc::LoggedFlight flight = simhost::igc::FlightOfLog(simhost::igc::ReadIgc(log));
    ASSERT_EQ(flight.record.samples.size(), 301u) << step;
    ASSERT_TRUE(flight.takeoff) << step;
    EXPECT_EQ(flight.takeoff->simSeconds, 0.0) << step;
    const simhost::analysis::FlightAnalysis a = simhost::igc::AnalyseLoggedFlight(flight);
    ASSERT_EQ(a.climbs.size(), 1u) << "a fix every " << step << " s";
    EXPECT_NEAR(a.climbs[0].startSeconds, 60.0, 2.0 + step) << step;
    EXPECT_NEAR(a.climbs[0].endSeconds, 240.0, 2.0 + step) << step;
    EXPECT_NEAR(a.climbs[0].gainFeet, 270.0 / 0.3048, 1.5 * (4.0 + 2.0 * step) / 0.3048) << step;
    EXPECT_EQ(a.climbs[0].turn, simhost::analysis::Turn::kLeft) << step;
  }
}

}  // namespace
