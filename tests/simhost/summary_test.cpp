// The summary's figures from made-up records whose moments are round numbers:
// the tow's length, the release height above the field, the climbs and the
// landing, each line as it prints.
#include "tools/simhost/report/summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/simhost/report/analysis_table.h"
#include "tools/simhost/report/time_report.h"

namespace {

using simhost::flight::FlightResult;
using simhost::record::Moment;

// Hands write a stream kept in memory and returns what was printed there. The copy into printed
// must come after fclose, which brings text and size up to date, and before free, which releases
// the buffer.
template <typename Write>
std::string Printed(Write write) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  write(out);
  std::fclose(out);
  std::string printed(text, size);
  std::free(text);
  return printed;
}

// Analyses the record anew at each call, so a field changed or reset beforehand shows in the text.
std::string Summary(const FlightResult& result) {
  return Printed([&](std::FILE* out) {
    simhost::report::WriteSummary(result, simhost::analysis::AnalyseFlight(result.record), out);
  });
}

// Field at 500 ft; attached at 12 s, released at 2512.4 ft at 282 s.
FlightResult Towed() {
  // A flight with a finished tow and no landing, which the tests below alter one field at a time.
  // A Moment is a time in seconds and a position whose third number is the height in feet.
  FlightResult r;
  r.durationSeconds = 900.0;
  r.record.scenarioName = "figures";
  r.record.fieldElevationFeet = 500.0;
  r.record.towStart = Moment{12.0, {6000.0, 6090.0, 502.0}};
  r.record.release = Moment{282.0, {6300.0, 6090.0, 2512.4}};
  r.record.bestThermalClimbFeet = 1234.4;
  r.record.thermalsUsed = 2;
  return r;
}

TEST(Summary, TheTowLastsFromTheAttachToTheRelease) {
  // The tow lasts 282 - 12 = 270 s, and 2512.4 - 500 = 2012.4 ft above the field prints as 2012.
  // The line breaks at both ends of each searched text make it match whole lines.
  const std::string summary = Summary(Towed());
  EXPECT_NE(summary.find("\n  tow: released at 2512 ft, 2012 ft above the field, after 270 s on tow\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("\n  best climb in a thermal: 1234 ft, from where the glider entered it\n"), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("\n  thermals used: 2 (a climb of 300 ft or more in each)\n"), std::string::npos) << summary;
  // Towed() sets no touchdown for either aircraft: the tow aircraft still gets a line saying so,
  // while the glider gets no touchdown line.
  EXPECT_NE(summary.find("\n  tow aircraft: did not land\n"), std::string::npos) << summary;
  EXPECT_EQ(summary.find("glider: touched down"), std::string::npos) << summary;
}

TEST(Summary, TowsThatDidNotEndAndFlightsWithoutOne) {
  // With the start kept and the release cleared, the line gives the start time in place of a
  // length.
  FlightResult never = Towed();
  never.record.release.reset();
  EXPECT_NE(Summary(never).find("\n  tow: started at 12 s, never released\n"), std::string::npos) << Summary(never);
  FlightResult none = Towed();
  // Both moments are cleared, as a start left behind would read as a tow never released.
  none.record.towStart.reset();
  none.record.release.reset();
  EXPECT_NE(Summary(none).find("\n  tow: none\n"), std::string::npos) << Summary(none);
}

TEST(Summary, TheLandingsOfBothAircraft) {
  struct Case {
    const char* what;
    // stopped is the tow aircraft's; atRest and onRunway are the glider's.
    bool stopped, atRest, onRunway;
    int landedOut;  // 0: no; 1: in a field the pilot chose; 2: somewhere it chose none
    const char* tug;
    const char* glider;
  };
  const Case cases[] = {
      {"all down", true, true, true, 0, "touched down at 557 s, stopped and was removed at 587 s",
       "touched down at 1700 s, at rest at 1725 s on the runway"},
      {"off the field", true, true, false, 0, "touched down at 557 s, stopped and was removed at 587 s",
       "touched down at 1700 s, at rest at 1725 s off the field"},
      {"still rolling", false, false, false, 0, "touched down at 557 s", "touched down at 1700 s"},
      {"landed out in a strip", true, true, false, 1, "touched down at 557 s, stopped and was removed at 587 s",
       "touched down at 1700 s, at rest at 1725 s in QAL2: landed out, 11.9 nm from the finish"},
      {"landed out in no chosen field", true, true, false, 2, "touched down at 557 s, stopped and was removed at 587 s",
       "touched down at 1700 s, at rest at 1725 s in a field: landed out"},
  };
  for (const Case& c : cases) {
    FlightResult r = Towed();
    r.record.tugTouchdown = Moment{557.0, {}};
    // Left unset when the case says no, so the line must end after the touchdown time.
    if (c.stopped) r.record.tugStopped = Moment{587.0, {}};
    r.record.userTouchdown = Moment{1700.0, {}};
    if (c.atRest) r.record.userAtRest = Moment{1725.0, {}};
    r.record.landedAtField = c.onRunway;
    r.record.landedOut = c.landedOut != 0;
    // The distance is held in feet at 6076 to the nautical mile, so 11.9 * 6076 prints as 11.9 nm.
    // Case 2 sets landedOut but leaves this empty, and the line then says "in a field" with no
    // name or distance.
    if (c.landedOut == 1) r.record.outlanding = simhost::record::Outlanding{"QAL2", 6300.0, {}, 11.9 * 6076.0};
    const std::string summary = Summary(r);
    EXPECT_NE(summary.find(std::string("\n  tow aircraft: ") + c.tug + "\n"), std::string::npos) << c.what << "\n"
                                                                                                 << summary;
    EXPECT_NE(summary.find(std::string("\n  glider: ") + c.glider + "\n"), std::string::npos) << c.what << "\n"
                                                                                              << summary;
  }
}

// 4 frames of 1 to 5 µs, 10 µs in all: a mean of 2.5 µs, which is 0.015 % of
// a 60 Hz frame's 16666.7 µs, and a maximum at 0.03 %. No frames: no mean.
// The analysis tells a climb's thermal and the landing place as a pilot
// reads them, from the field the record names, or from the start without one.
TEST(Summary, TheAnalysisTellsPlacesFromTheField) {
  // The analysis is filled by hand and not taken from AnalyseFlight, so only the table's wording
  // and its distances are under test.
  simhost::analysis::FlightAnalysis a;
  simhost::analysis::Climb climb;
  climb.turn = simhost::analysis::Turn::kLeft;
  // The field's first coordinate is 6000, so this thermal is 282 units north of it. At 60 units to
  // the nautical mile that is 4.7 nm on 000°. The landing at 5990 is 10 units south, 0.17 nm,
  // which prints as 0.2 nm on 180°.
  climb.thermal = simhost::analysis::ReportedThermal{6282.0, 6000.0, 77.0};
  a.climbs.push_back(climb);
  a.landing = simhost::analysis::Landing{3419.0, {5990.0, 6000.0, 500.0}, 1.0};
  simhost::record::FlightRecord record;
  record.fieldPoint = {6000.0, 6000.0, 500.0};
  // The last name holds an escape character, which must come out as a visible backslash and e and
  // not reach the terminal as a control code.
  const struct {
    std::string field;
    const char* from;
  } cases[] = {{"QGLD", "from QGLD"},
               {"", "from the start"},
               {"Q\x1b"
                "GLD",
                "from Q\\eGLD"}};
  for (const auto& c : cases) {
    // Only the name changes between cases. The field's point stays, so the distances and bearings
    // are the same even where the text says "from the start".
    record.fieldName = c.field;
    const std::string table = Printed([&](std::FILE* out) { simhost::report::WriteAnalysisTable(a, record, out); });
    EXPECT_NE(table.find(std::string("  left  4.7 nm 000° ") + c.from + ", 77 ft from its centre\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find(std::string("    landed at 3419 s, 0.2 nm 180° ") + c.from + ", 1 ft from the runway\n"),
              std::string::npos)
        << table;
  }
}

TEST(TimeReport, MicrosecondsAndTheShareOfA60HzFrame) {
  // The figures are in nanoseconds: after the name come the frame count, the shortest, the longest
  // and the total. 10000 over 4 frames is 2500 ns, the 2.50 in the middle column.
  const std::vector<host::TimeMeter::Figures> figures{{"thermara", 4, 1000, 5000, 10000, 2000},
                                                      {"idle", 0, 0, 0, 0, 0}};
  const std::string report = Printed([&](std::FILE* out) { simhost::report::WriteTimeReport(figures, out); });
  EXPECT_NE(
      report.find("\n  thermara                   1.00       2.50       5.00      0.0150%      0.0300%  (4 frames)\n"),
      std::string::npos)
      << report;
  // A total of 0 over 0 frames has no quotient, so the row must show zeros and not "nan".
  EXPECT_NE(
      report.find("\n  idle                       0.00       0.00       0.00      0.0000%      0.0000%  (0 frames)\n"),
      std::string::npos)
      << report;
}

}  // namespace
