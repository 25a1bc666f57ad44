// A scripted flight's summary figures worked out from what the flight did:
// the default tow to 2000 ft above the field, then the host's pilot circles
// in the nearest thermal to its ceiling, 5330 / 1.066 = 5000 ft. The tow
// lasts from the attach to the release, the best climb runs from where the
// glider entered the column to the ceiling, and the column is thermara's
// 0.5 nm whether the settings give that radius or none. A column narrower
// than the pilot's circles of about 500 ft lifts it nowhere and counts no climb.
// With the thermals over the runway the tow passes through a column, which
// counts for nothing: the glider is not flying on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <string>

#include "tests/simhost/simhost_process.h"

namespace {

using testing_support::Outcome;
using testing_support::Slurp;

class FlightFigures : public ::testing::Test, protected testing_support::SimhostRun {};

constexpr double kCeilingFeet = 5000.0;

// The time of the first trace row whose phase is `phase`, after `from`.
double FirstRow(const std::string& trace, const std::string& phase, double from = 0.0) {
  std::istringstream rows(trace);
  std::string row;
  std::getline(rows, row);  // the header
  while (std::getline(rows, row)) {
    std::istringstream fields(row);
    std::string frame, time, frameSeconds, rowPhase;
    std::getline(fields, frame, ',');
    std::getline(fields, time, ',');
    std::getline(fields, frameSeconds, ',');
    std::getline(fields, rowPhase, ',');
    if (rowPhase == phase && std::stod(time) > from) return std::stod(time);
  }
  return NAN;
}

// The first number a pattern with one group finds, or NaN.
double Number(const std::string& text, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(text, m, std::regex(pattern)) ? std::stod(m[1]) : NAN;
}

long Count(const std::string& text, const std::string& pattern) {
  const std::regex r(pattern);
  return std::distance(std::sregex_iterator(text.begin(), text.end(), r), std::sregex_iterator());
}

TEST_F(FlightFigures, TowReleaseAndTheClimbToTheCeiling) {
  std::string session = Slurp(SessionIn("climb.toml", SIMHOST_SESSION_DIR));
  session = std::regex_replace(session, std::regex("minutes = 60"), "seconds = 1200");
  session = std::regex_replace(session, std::regex("pilot = \"soar\"\nclouds = [^\n]*\nmac_cready = [^\n]*\n"),
                               "pilot = \"thermals\"\n");
  session = session.substr(0, session.find("[expect]")) + "[expect]\nrelease = true\n";
  enum class Column { kToTheCeiling, kNone, kOverTheTow };
  struct Case {
    const char* what;
    const char* settings;
    Column column;
  };
  const Case cases[] = {
      {"no radius", "0.15\n75\n5330\n", Column::kToTheCeiling},
      {"half a mile", "0.15\n75\n5330\n0.5\n2\nthermal_cloud\nthermal_ring\n", Column::kToTheCeiling},
      {"304 ft", "0.15\n75\n5330\n0.05\n", Column::kNone},
      {"over the runway", "0.15\n75\n5330\n", Column::kOverTheTow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The thermal tiles' row 2.3 nm nearer the field puts the middle one's
    // centre 0.9 nm up the runway's line.
    const std::string tiles = c.column == Column::kOverTheTow ? "\nrow = 43\n" : "\nrow = 45\n";
    Write("climb.toml", std::regex_replace(session, std::regex("\nrow = 45\n"), tiles) +
                            "\n[files]\n\"modules/pc/Thermara.txt\" = '''\n" + c.settings + "'''\n");
    const Outcome o = Simhost("run --calendar-time 1700000000 --output out climb.toml");
    ASSERT_EQ(o.status, 0) << o.out << o.err;
    const std::string summary = Slurp(Path() / "out" / "summary.txt");
    const std::string trace = Slurp(Path() / "out" / "trace.csv");

    // The attach at 2 s shows in the frame after it; the tow ends as the
    // glider first flies on its own.
    const double attached = FirstRow(trace, "tow");
    const double released = FirstRow(trace, "circling", attached);
    EXPECT_GE(attached, 2.0);
    EXPECT_LE(attached, 2.05);
    const double onTow = Number(summary, "after ([0-9]+) s on tow\n");
    EXPECT_EQ(onTow, std::round(released - attached)) << summary;
    EXPECT_GT(released - attached, 100.0) << "a tow to 2000 ft at under 1000 ft/min";
    // Released on the first frame above 2000 ft over the 500 ft field.
    const double releaseAltitude = Number(summary, "released at ([0-9]+) ft, ");
    const double aboveField = Number(summary, ", ([0-9]+) ft above the field, ");
    EXPECT_EQ(releaseAltitude - aboveField, 500.0) << summary;
    EXPECT_GE(aboveField, 2000.0) << summary;
    EXPECT_LE(aboveField, 2001.0) << summary;

    if (c.column == Column::kNone) {
      EXPECT_EQ(Count(o.out, "in a thermal at "), 0) << o.out;
      EXPECT_NE(summary.find("\n  best climb in a thermal: 0 ft, "), std::string::npos) << summary;
      EXPECT_NE(summary.find("\n  thermals used: 0 "), std::string::npos) << summary;
      continue;
    }
    // One column from its entry to the end: entered once, well after the
    // release and at another height, so that a climb counted from the
    // release would show; left never.
    EXPECT_EQ(Count(o.out, "in a thermal at "), 1) << o.out;
    EXPECT_EQ(Count(o.out, "out of the thermal"), 0) << o.out;
    const double enteredAt = Number(o.out, "\n +([0-9.]+)  in a thermal at ");
    const double entry = Number(o.out, "in a thermal at ([0-9]+) ft, [0-9.]+ nm [0-9]{3}° from QGLD\n");
    EXPECT_GT(enteredAt, released);
    EXPECT_GT(enteredAt, released + 30.0);
    EXPECT_GT(std::abs(entry - releaseAltitude), 50.0);
    if (c.column == Column::kOverTheTow) continue;  // its climb goes on past the flight's end
    const double best = Number(summary, "best climb in a thermal: ([0-9]+) ft");
    EXPECT_NEAR(best, kCeilingFeet - entry, 1.0) << summary;
    EXPECT_NE(summary.find("\n  thermals used: 1 "), std::string::npos) << summary;

    // The tow aircraft's landing as the log saw it.
    const double down = Number(o.out, "\n +([0-9.]+)  GLD1 touched down\n");
    const double removed = Number(o.out, "\n +([0-9.]+)  GLD1 stopped and was removed\n");
    EXPECT_EQ(Number(summary, "tow aircraft: touched down at ([0-9]+) s"), std::round(down)) << summary;
    EXPECT_EQ(Number(summary, "stopped and was removed at ([0-9]+) s"), std::round(removed)) << summary;
    EXPECT_GT(down, released);
  }
}

}  // namespace
