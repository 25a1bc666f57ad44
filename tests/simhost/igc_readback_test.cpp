// Every scenario shipped flies and leaves a flight.igc that gpsbabel, as
// flight-analysis programs do, reads without a warning: one fix a second
// from the first simulated second to the last, at the UTC of the host's
// local clock, each where the trace says the glider was, to the format's
// resolution (a thousandth of a minute, a metre), and the way along the log
// the way flown; and a scenario's task, declared in C records, read back as
// a route of its points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simhost/simhost_process.h"
#include "tools/simhost/record/igc_log.h"
#include "tools/simhost/scenario/scenario_file.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Outcome;
using testing_support::Slurp;

struct Row {
  double seconds, x, y, feet;
};

std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
  for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
  return cells;
}

std::vector<Row> TraceRows(const fs::path& trace) {
  std::ifstream in(trace);
  std::string line;
  std::getline(in, line);
  std::vector<Row> rows;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = Cells(line);
    rows.push_back({std::stod(c.at(1)), std::stod(c.at(4)), std::stod(c.at(5)), std::stod(c.at(6))});
  }
  return rows;
}

struct Fix {
  double latitude, longitude, metres;
  int seconds;  // of the day
  std::string date;
};

std::vector<Fix> Fixes(const std::string& csv) {
  std::stringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "No,Latitude,Longitude,Altitude,Date,Time\r");
  std::vector<Fix> fixes;
  while (std::getline(in, line)) {
    const std::vector<std::string> c = Cells(line);
    const std::string& t = c.at(5);
    fixes.push_back({std::stod(c.at(1)), std::stod(c.at(2)), std::stod(c.at(3)),
                     std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 + std::stoi(t.substr(6, 2)),
                     c.at(4)});
  }
  return fixes;
}

class IgcReadBack : public ::testing::Test, protected testing_support::SimhostRun {};

TEST_F(IgcReadBack, EveryShippedScenarioLeavesALogGpsbabelReadsAsTheTraceFlew) {
  if (std::string(SIMHOST_GPSBABEL).empty()) GTEST_SKIP() << "no gpsbabel (tools/need-packages installs it)";
  std::vector<fs::path> scenarios;
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(GLIDING_SOURCE_DIR) / "scenarios")) {
    if (e.path().extension() == ".toml") scenarios.push_back(e.path());
  }
  ASSERT_FALSE(scenarios.empty());
  for (const fs::path& file : scenarios) {
    const std::string name = file.stem().string();
    const simhost::scenario::Scenario scenario = simhost::scenario::ReadScenario(file);
    // An hour at most, enough for every phase of the default session.
    const double seconds = std::min(scenario.durationSeconds, 3600.0);
    const Outcome o = Simhost("run --output " + name + " -d " + std::to_string(seconds) + " '" + file.string() + "'");
    ASSERT_TRUE(o.status == 0 || o.status == 1) << name << "\n" << o.err;
    std::smatch clock;
    ASSERT_TRUE(std::regex_search(o.out, clock, std::regex(R"(clock: (\d\d):(\d\d):(\d\d))"))) << o.out;
    const int start = std::stoi(clock[1]) * 3600 + std::stoi(clock[2]) * 60 + std::stoi(clock[3]);

    const fs::path folder = Path() / name;
    const std::string read = "'" SIMHOST_GPSBABEL "' -t -i igc -f '" + (folder / "flight.igc").string() +
                             "' -o unicsv -F '" + (folder / "fixes.csv").string() + "' 2>'" +
                             (folder / "gpsbabel.txt").string() + "'";
    ASSERT_EQ(std::system(read.c_str()), 0) << Slurp(folder / "gpsbabel.txt");
    EXPECT_EQ(Slurp(folder / "gpsbabel.txt"), "") << name << ": gpsbabel warned";
    // Two tracks, one of the pressure and one of the GNSS altitudes, the same here.
    const std::vector<Fix> both = Fixes(Slurp(folder / "fixes.csv"));
    ASSERT_EQ(both.size() % 2, 0u) << name;
    const std::vector<Fix> fixes(both.begin(), both.begin() + static_cast<long>(both.size() / 2));
    for (std::size_t i = 0; i < fixes.size(); ++i) {
      const Fix& gnss = both[fixes.size() + i];
      ASSERT_TRUE(gnss.latitude == fixes[i].latitude && gnss.longitude == fixes[i].longitude &&
                  gnss.metres == fixes[i].metres && gnss.seconds == fixes[i].seconds)
          << name << ": the two tracks differ at fix " << i + 1;
    }
    const std::vector<Row> rows = TraceRows(folder / "trace.csv");
    ASSERT_FALSE(rows.empty());

    // The trace rounds its times to 0.1 ms: a frame it shows at 1.0000 s may
    // have ended just before, and the second's fix come from the next frame.
    const long flown = std::lround(std::floor(rows.back().seconds + 5e-5));
    ASSERT_NEAR(static_cast<double>(fixes.size()), static_cast<double>(flown), 1.0) << name;
    ASSERT_GE(fixes.size(), 2u);
    // In UTC: the host's clock is local time, an hour behind each 15° west.
    const double zone =
        scenario.anchor.utcOffsetHours ? *scenario.anchor.utcOffsetHours : std::round(scenario.anchor.longitude / 15.0);
    const int utc = ((start - static_cast<int>(std::lround(zone * 3600.0))) % 86400 + 86400) % 86400;
    EXPECT_EQ(fixes.front().seconds, (utc + 1) % 86400) << name << ": the first fix, a second after the clock's start";
    EXPECT_EQ(fixes.back().seconds, (utc + static_cast<int>(fixes.size())) % 86400) << name;

    // On a sphere of the WGS-84 equator's radius, by distance, along the
    // meridian the glider starts on, each fix's longitude from its own latitude.
    const double kRadians = std::numbers::pi / 180.0;
    const double metresPerDegree = 6378137.0 * kRadians;
    const double metresPerArcSecond = 6076.0 / 60.0 * 0.3048;
    // Half the thousandth of a minute, and what unicsv's six decimals lose.
    const double angle = 0.0005 / 60.0 + 1e-6;
    std::size_t row = 0;
    int bad = 0;
    double flatMetres = 0.0;
    const Row* last = nullptr;
    for (std::size_t i = 0; i < fixes.size() && bad < 5; ++i) {
      const Fix& f = fixes[i];
      const double second = static_cast<double>(i + 1);
      while (row + 1 < rows.size() && rows[row].seconds < second - 5e-5) ++row;
      bool matched = false;
      for (std::size_t r = row; r <= row + 1 && r < rows.size() && !matched; ++r) {
        const Row& t = rows[r];
        const double latitude = scenario.anchor.latitude + t.x * metresPerArcSecond / metresPerDegree;
        const double meridian = scenario.anchor.longitude + scenario.user.position.y * metresPerArcSecond /
                                                                metresPerDegree /
                                                                std::cos(scenario.anchor.latitude * kRadians);
        const double longitude = meridian + (t.y - scenario.user.position.y) * metresPerArcSecond / metresPerDegree /
                                                std::cos(latitude * kRadians);
        matched = std::fabs(f.latitude - latitude) <= angle && std::fabs(f.longitude - longitude) <= angle &&
                  std::fabs(f.metres - t.feet * 0.3048) <= 0.5 + 0.002;  // and the trace's hundredth of a foot
        if (matched) {
          if (last != nullptr) flatMetres += std::hypot(t.x - last->x, t.y - last->y) * metresPerArcSecond;
          last = &t;
        }
      }
      if (!matched) {
        ++bad;
        ADD_FAILURE() << name << ": fix " << i + 1 << " at " << f.latitude << ", " << f.longitude << ", " << f.metres
                      << " m is not where the trace puts the glider at " << second << " s (row " << row << ")";
      }
      if (i > 0 && f.seconds != (fixes[i - 1].seconds + 1) % 86400) {
        ++bad;
        ADD_FAILURE() << name << ": fix " << i + 1 << " is not a second after the one before";
      }
    }
    // The way along the log, as gpsbabel measures it (its speed from each
    // fix to the next, a second apart), is the way the glider flew between
    // those seconds.
    const std::string measure = "'" SIMHOST_GPSBABEL "' -t -i igc -f '" + (folder / "flight.igc").string() +
                                "' -x track,speed -o unicsv -F '" + (folder / "speeds.csv").string() + "' 2>&1";
    ASSERT_EQ(std::system(measure.c_str()), 0);
    std::stringstream speeds(Slurp(folder / "speeds.csv"));
    std::string line;
    std::getline(speeds, line);
    ASSERT_EQ(line, "No,Latitude,Longitude,Altitude,Speed,Date,Time\r");
    double logMetres = 0.0;
    for (std::size_t i = 0; i < fixes.size() && std::getline(speeds, line); ++i)
      logMetres += std::stod(Cells(line).at(4));
    if (flatMetres > 1000.0) {
      EXPECT_NEAR(logMetres, flatMetres, 0.001 * flatMetres) << name;
    }
    std::printf("%s: %.0f m along the log, %.0f m flown\n", name.c_str(), logMetres, flatMetres);

    // A scenario's task, declared in C records, reads back as a route of
    // its points where the anchor lays them, between the takeoff and the
    // landing.
    if (!scenario.task) continue;
    const std::string route = "'" SIMHOST_GPSBABEL "' -r -i igc -f '" + (folder / "flight.igc").string() +
                              "' -o unicsv -F '" + (folder / "route.csv").string() + "' 2>&1";
    ASSERT_EQ(std::system(route.c_str()), 0);
    std::stringstream points(Slurp(folder / "route.csv"));
    std::getline(points, line);
    ASSERT_EQ(line, "No,Latitude,Longitude,Name,Description,Date,Time\r") << name;
    std::vector<const simhost::task::TaskPoint*> declared{&scenario.task->start};
    for (const simhost::task::TaskPoint& p : scenario.task->turnpoints) declared.push_back(&p);
    declared.push_back(&scenario.task->finish);
    std::vector<std::vector<std::string>> routed;
    while (std::getline(points, line)) routed.push_back(Cells(line));
    ASSERT_EQ(routed.size(), declared.size() + 2) << name << ": the takeoff, the task's points, the landing";
    EXPECT_EQ(routed.front().at(3), "\"TAKEOFF\"");
    EXPECT_EQ(routed.back().at(3), "\"LANDING\"");
    for (std::size_t i = 0; i < declared.size(); ++i) {
      const std::vector<std::string>& c = routed[i + 1];
      const double latitude = scenario.anchor.latitude + declared[i]->x * metresPerArcSecond / metresPerDegree;
      const double meridian = scenario.anchor.longitude + scenario.user.position.y * metresPerArcSecond /
                                                              metresPerDegree /
                                                              std::cos(scenario.anchor.latitude * kRadians);
      const double longitude = meridian + (declared[i]->y - scenario.user.position.y) * metresPerArcSecond /
                                              metresPerDegree / std::cos(latitude * kRadians);
      EXPECT_NEAR(std::stod(c.at(1)), latitude, angle) << name << ": " << declared[i]->name;
      EXPECT_NEAR(std::stod(c.at(2)), longitude, angle) << name << ": " << declared[i]->name;
      EXPECT_EQ(c.at(4), "\"" + simhost::record::IgcText(declared[i]->name) + "\"") << name;
    }
  }
}

}  // namespace
