// The IGC log's fields as flight-analysis programs parse them: fixed widths,
// hemisphere letters, minutes rounded to the thousandth with the carry into
// the degree, altitudes below zero; and the records a flight writes.
#include "tools/simhost/record/igc_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <sstream>
#include <string>

namespace {

using simhost::record::FrameSample;
using simhost::record::GlobeAnchor;
using simhost::record::IgcAltitude;
using simhost::record::IgcLatitude;
using simhost::record::IgcLongitude;
using simhost::record::IgcWriter;

// Checks the IGC text in two ways: single fields formatted into a guarded buffer, and whole logs
// written to a string stream and then searched. Field gives the formatter N + 1 characters, the
// last a '#', and returns them all, so an expected text ends in '#' and a field written too short
// shows a NUL. At builds the frames for the writer tests, on a clock that starts at 23:59:58, so
// two seconds of flight reach midnight. The test that calls Finish reads the stream while the
// writer lives; the others end the writer's scope first.
template <std::size_t N, class Format>
std::string Field(Format format, double value) {
  char out[N + 1] = {};
  out[N] = '#';  // a write past the field shows
  format(value, out);
  return std::string(out, N + 1);
}

TEST(IgcFields, AnglesAndAltitudesAreWrittenToTheFormatsResolution) {
  struct Case {
    const char* what;
    double value;
    const char* latitude;   // 8 characters, then the guard
    const char* longitude;  // 9
  };
  // The digits are whole degrees, then minutes in thousandths: 51.123456 leaves 0.123456 x 60 =
  // 7.40736 minutes, written 07407. Latitude has two digits of degrees and longitude three. The
  // letter follows the rounded value, so -1e-9 is N and E although its sign is negative.
  const Case angles[] = {
      {"zero is north and east", 0.0, "0000000N#", "00000000E#"},
      {"south and west", -38.5, "3830000S#", "03830000W#"},
      {"north and east", 51.123456, "5107407N#", "05107407E#"},
      {"a three-digit longitude", -122.5, "", "12230000W#"},
      {"59.9995 minutes carry into the degree", 47.0 + 59.9995 / 60.0, "4800000N#", "04800000E#"},
      {"59.9994 minutes do not", 47.0 + 59.9994 / 60.0, "4759999N#", "04759999E#"},
      {"a tiny southern value rounds to zero, north", -1e-9, "0000000N#", "00000000E#"},
      {"the pole", 90.0, "9000000N#", "09000000E#"},
      {"past the pole is held there", 91.0, "9000000N#", "09100000E#"},
      {"the date line, west", -180.0, "", "18000000W#"},
  };
  for (const Case& c : angles) {
    // A latitude text that begins with its terminator skips this check and leaves the row to test
    // the longitude alone.
    if (*c.latitude != '\0') {
      EXPECT_EQ(Field<8>(IgcLatitude, c.value), c.latitude) << c.what;
    }
    EXPECT_EQ(Field<9>(IgcLongitude, c.value), c.longitude) << c.what;
  }

  struct Altitude {
    double metres;
    const char* text;
  };
  // Halves round away from zero: 152.5 gives 153 and -45.5 gives -46. The minus sign takes one of
  // the five places, so the range is -9999 to 99999 and heights beyond it are held at its ends. A
  // value that rounds to zero, such as -0.4, carries no sign.
  const Altitude altitudes[] = {
      {0.0, "00000#"},   {152.4, "00152#"},    {152.5, "00153#"},    {-0.4, "00000#"},    {-0.6, "-0001#"},
      {-45.5, "-0046#"}, {-12000.0, "-9999#"}, {123456.0, "99999#"}, {99999.4, "99999#"}, {8848.0, "08848#"},
  };
  for (const Altitude& a : altitudes) EXPECT_EQ(Field<5>(IgcAltitude, a.metres), a.text) << a.metres;
}

TEST(IgcFields, HeaderTextKeepsToPrintableCharactersTheFormatAllows) {
  EXPECT_EQ(simhost::record::IgcText("ASK 21 (two-seat)"), "ASK 21 (two-seat)");
  EXPECT_EQ(simhost::record::IgcText("a$b*c!d\\e^f~g"), "a?b?c?d?e?f?g");
  // CR and LF are replaced one for one; let through, they would end the header record early and
  // start a false one.
  EXPECT_EQ(simhost::record::IgcText("line\r\nbreak\t"), "line??break?");
  EXPECT_EQ(simhost::record::IgcText("D\xc3\xbcsen \xe2\x9c\x88"), "D?sen ?");  // one '?' a character
}

FrameSample At(double seconds, double x, double y, double feet) {
  FrameSample s;
  s.simSeconds = seconds;
  // The seconds are not wrapped at midnight: At(4.0, ...) has 86402 seconds on 9 March, and the
  // carry into the next date is left to the writer.
  s.clock = {2024, 3, 9, 23 * 3600.0 + 59 * 60 + 58.0 + seconds};
  s.user.position = {x, y, feet};
  return s;
}

TEST(IgcWriter, OneFixEachWholeSecondFromTheFirstFrameReachingIt) {
  std::ostringstream out;
  {
    IgcWriter writer(out, {"Two \xc3\xa9seater", "2.5", ""}, {60.0, -1.0, 0.0});
    // Neither this frame nor the next has reached second 1, so they give no fix, and second 0 gets
    // none either.
    writer.Add(At(0.4, 0.0, 0.0, 100.0));
    writer.Add(At(0.9, 0.0, 0.0, 100.0));
    writer.Add(At(1.1, 36.0, 0.0, -10.0));  // second 1: 0.01 degree north, below sea level
    // Second 1 was taken by the frame at 1.1, so this position must not appear in the log.
    writer.Add(At(1.5, 99.0, 99.0, 99.0));
    // One frame that passes several whole seconds gives each of them a fix at its own position,
    // here 00:00:00, 00:00:01 and 00:00:02. 3280.84 ft is 1000 m.
    writer.Add(At(4.0, 0.0, 36.0, 3280.84));  // seconds 2 to 4, past midnight; 0.02 degree of longitude east
    EXPECT_EQ(writer.Fixes(), 4);
  }
  const std::string log = out.str();
  EXPECT_EQ(log.rfind("AXSH001\r\nHFDTEDATE:090324,01\r\n", 0), 0u) << log;
  EXPECT_NE(log.find("\r\nHFGTYGLIDERTYPE:Two ?seater\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nHFDTMGPSDATUM:WGS-1984\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nHFTZNTIMEZONE:0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nHFRFWFIRMWAREVERSION:2.5\r\nHFRHWHARDWAREVERSION:2.5\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("simhost"), std::string::npos) << log;
  // The search starts at the first fix because the header has G's of its own, as in HFGTY.
  EXPECT_EQ(log.find('G', log.find("\r\nB")), std::string::npos) << "no security record";
  const std::string fixes = log.substr(log.find("\r\nB") + 2);
  // A fix carries the whole second, not the frame's time: 1.1 is logged as 23:59:59. The minutes
  // read 0.599 rather than 0.600 because 36 map arc-seconds of 30.866 m are 1111.2 m, and a degree
  // on the globe is about 111319 m: 0.00998 degrees. At 60 N the same distance east is twice that
  // angle, 1.198 minutes, which takes 1 W to 58.802 minutes west.
  EXPECT_EQ(fixes,
            "B2359596000599N00100000WA-0003-0003\r\n"
            "B0000006000000N00058802WA0100001000\r\n"
            "B0000016000000N00058802WA0100001000\r\n"
            "B0000026000000N00058802WA0100001000\r\n");
  // 35 characters and CR LF make 37 a record; a fix of another length would shift the line ends
  // after it.
  for (std::size_t at = 0; at < fixes.size(); at += 37) EXPECT_EQ(fixes.find("\r\n", at), at + 35);
}

TEST(IgcWriter, LogsUtcFromTheLocalClockAndItsZone) {
  // 23:59:58 local on 9 March: UTC 06:59:58 on the 10th seven hours west,
  // 13:29:58 on the 9th at +10:30; the zone from the longitude by default.
  struct Case {
    GlobeAnchor anchor;
    const char *date, *zone, *firstFix;
  };
  // Without an offset the zone is the longitude over 15, rounded: -99 / 15 = -6.6 gives -7. An
  // offset that is given wins: 150 E alone would make 10, not 10.5.
  const Case cases[] = {
      {{40.0, -99.0, -7.0}, "HFDTEDATE:100324,01", "HFTZNTIMEZONE:-7", "B065959"},
      {{40.0, -99.0, std::nullopt}, "HFDTEDATE:100324,01", "HFTZNTIMEZONE:-7", "B065959"},
      {{-35.0, 150.0, 10.5}, "HFDTEDATE:090324,01", "HFTZNTIMEZONE:10.5", "B132959"},
      {{0.0, 0.0, std::nullopt}, "HFDTEDATE:090324,01", "HFTZNTIMEZONE:0", "B235959"},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    {
      IgcWriter writer(out, {"Glider", "1.0", ""}, c.anchor);
      writer.Add(At(1.0, 0.0, 0.0, 0.0));
    }
    const std::string log = out.str();
    // The line ends on both sides make this a match of the whole record, so a zone written as -7.0
    // would fail.
    EXPECT_NE(log.find(std::string("\r\n") + c.date + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("\r\n") + c.zone + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("\r\n") + c.firstFix), std::string::npos) << log;
  }
  // Across the year's end and a leap day.
  std::ostringstream out;
  {
    IgcWriter writer(out, {"Glider", "1.0", ""}, {0.0, 0.0, -2.0});
    FrameSample s = At(1.0, 0.0, 0.0, 0.0);
    // 23:00 at two hours west is 01:00 UTC on 1 January 2025.
    s.clock = {2024, 12, 31, 23 * 3600.0};
    writer.Add(s);
  }
  EXPECT_NE(out.str().find("\r\nHFDTEDATE:010125,01\r\n"), std::string::npos) << out.str();
  std::ostringstream leap;
  {
    IgcWriter writer(leap, {"Glider", "1.0", ""}, {0.0, 0.0, 3.0});
    FrameSample s = At(1.0, 0.0, 0.0, 0.0);
    // 01:00 on 1 March at +3 is 22:00 UTC the day before, which in 2024 is 29 February.
    s.clock = {2024, 3, 1, 3600.0};
    writer.Add(s);
  }
  EXPECT_NE(leap.str().find("\r\nHFDTEDATE:290224,01\r\n"), std::string::npos) << leap.str();
}

TEST(IgcWriter, DistancesOnTheGlobeAreTheFlownOnesAtEveryLatitude) {
  // 1000 ft east, north and north-east, far from the anchor's latitude,
  // near the map's meridian: the great circle between the fixes is the flat
  // world's way.
  const GlobeAnchor anchor{38.5, -99.0, std::nullopt, 500.0};
  constexpr double kRadians = 3.14159265358979323846 / 180.0;
  // The haversine formula gives the great-circle distance between two map points once OnGlobe has
  // placed them.
  const auto metres = [&](double x1, double y1, double x2, double y2) {
    const simhost::record::GlobePoint a = simhost::record::OnGlobe(anchor, x1, y1);
    const simhost::record::GlobePoint b = simhost::record::OnGlobe(anchor, x2, y2);
    const double h = std::pow(std::sin((b.latitude - a.latitude) * kRadians / 2), 2) +
                     std::cos(a.latitude * kRadians) * std::cos(b.latitude * kRadians) *
                         std::pow(std::sin((b.longitude - a.longitude) * kRadians / 2), 2);
    return 2.0 * simhost::record::kGlobeRadiusMetres * std::asin(std::sqrt(h));
  };
  const double step = 1000.0 / simhost::record::kFeetPerArcSecond;
  // x runs north in arc-seconds, so -30000 is some 8.3 degrees south of the anchor, near 30 N.
  // Longitudes scaled by the anchor's cosine alone would make the eastward step there about 10
  // percent too long, far outside the 0.03 percent allowed.
  for (const double x : {0.0, 6000.0, -30000.0}) {
    EXPECT_NEAR(metres(x, 500.0, x, 500.0 + step), 304.8, 0.0003 * 304.8) << x;
    EXPECT_NEAR(metres(x, 500.0, x + step, 500.0), 304.8, 0.0003 * 304.8) << x;
    EXPECT_NEAR(metres(x, 500.0, x + step / std::sqrt(2.0), 500.0 + step / std::sqrt(2.0)), 304.8, 0.0003 * 304.8) << x;
  }
}

TEST(IgcWriter, AFlightOfNoFrameStillHasItsHeader) {
  std::ostringstream out;
  IgcWriter writer(out, {"Glider", "1.0", ""}, {});
  // With no frame added, the header takes its date from the sample given to Finish. The second
  // call must write nothing more.
  writer.Finish(At(0.0, 0.0, 0.0, 0.0));
  writer.Finish(At(0.0, 0.0, 0.0, 0.0));
  const std::string log = out.str();
  EXPECT_EQ(log.rfind("AXSH001\r\nHFDTEDATE:090324,01\r\n", 0), 0u) << log;
  // Searching from index 1 passes the header found at 0, so only a second one would match.
  EXPECT_EQ(log.find("AXSH001", 1), std::string::npos) << "one header";
  EXPECT_EQ(log.find("\r\nB"), std::string::npos);
  EXPECT_EQ(writer.Fixes(), 0);
}

TEST(IgcWriter, DeclaresATaskInCRecordsBetweenTheHeaderAndTheFixes) {
  // At (60 N, 1 W): 36 arc-seconds are 0.01° north, or 0.02° of longitude.
  simhost::task::Task task;
  task.start = {"Home", 0.0, 0.0, simhost::task::ZoneKind::kLine, 3000.0};
  task.turnpoints = {{"North*Hill", 36.0, 0.0, simhost::task::ZoneKind::kSector, 1640.0},
                     {"East", 0.0, 36.0, simhost::task::ZoneKind::kCylinder, 1640.0}};
  task.finish = {"Home", 0.0, 0.0, simhost::task::ZoneKind::kCylinder, 1640.0};
  std::ostringstream out;
  {
    IgcWriter writer(out, {"Glider", "1.0", "", task}, {60.0, -1.0, 0.0});
    // The clock reads 23:59:58.5 here and the declaration shows 235958: the fraction is cut, not
    // rounded. The frame comes before second 1, so it sets the takeoff without giving a fix.
    writer.Add(At(0.5, 36.0, 36.0, 100.0));  // the takeoff, where the first frame is
    writer.Add(At(1.0, 36.0, 36.0, 100.0));
  }
  const std::string log = out.str();
  const std::size_t c = log.find("\r\nC"), b = log.find("\r\nB");
  // Stops here if no C record was found: npos is the largest size, so the order check below would
  // pass on it.
  ASSERT_NE(c, std::string::npos) << log;
  EXPECT_LT(log.rfind("\r\nH"), c) << "after every H record";
  // Declared as the flight began, 23:59:58 on 9 March 2024, for the
  // same day: task 0001 of two turnpoints.
  EXPECT_EQ(log.substr(c + 2, b - c),
            "C090324235958090324000102simhost task\r\n"
            "C6000599N00058802WTakeoff\r\n"
            "C6000000N00100000WHome\r\n"
            "C6000599N00100000WNorth?Hill\r\n"
            "C6000000N00058802WEast\r\n"
            "C6000000N00100000WHome\r\n"
            "C6000599N00058802WLanding\r\n")
      << log;
  std::ostringstream none;
  {
    IgcWriter writer(none, {"Glider", "1.0", ""}, {60.0, -1.0, 0.0});
    writer.Add(At(1.0, 0.0, 0.0, 0.0));
  }
  EXPECT_EQ(none.str().find("\r\nC"), std::string::npos) << "no task, no C record";
}

}  // namespace
