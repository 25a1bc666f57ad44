// The IGC reader on logs of other recorders' shapes, and every way a log can
// be wrong, each refused with its line.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/host_fixture.h"
#include "tools/simhost/igc/igc_file.h"

namespace {

using simhost::igc::IgcError;
using simhost::igc::IgcFlight;
using simhost::igc::ReadIgc;

// A small log as recorders write it: a pilot's header in the old date form,
// an I record, comment and security records between the fixes, a task.
constexpr char kOtherRecorder[] =
    "AXXX123 SOME LOGGER\n"
    "HFDTE150724\n"
    "HFPLTPILOT:Ann Example\n"
    "HFGTYGLIDERTYPE:Two-seater\n"
    "HFGIDGLIDERID:D-1234\n"
    "I023638FXA3940SIU\n"
    "C150724101500000000000102Two legs\n"
    "C0000000N00000000E\n"
    "C4500000N00700000ETakeoff field\n"
    "C4510000S00710000WTurn one\n"
    "C4520000N17959999ETurn two\n"
    "C4500000N00700000EHome\n"
    "C0000000N00000000E\n"
    "LXXXa comment the reader passes over\n"
    "B1015004500000N00700000EA0050000512123\n"
    "E101501PEV\n"
    "B1015014500100S00700100WV-001200000\n"
    "B1015014500100S00700100WA0050000512123\n"
    "B1015034500200N00700200EA0000000000\n"
    "GABCDEF0123456789\n";

// Each expected value traces to a line of kOtherRecorder. The L, E and G records between and after
// the fixes must neither stop the reading nor add a fix.
TEST(IgcReader, ReadsTheRecordsOfAnyRecorderAndPassesOverTheRest) {
  const IgcFlight f = ReadIgc(kOtherRecorder);
  EXPECT_EQ(f.recorder, "XXX123 SOME LOGGER");
  // ASSERT rather than EXPECT, as the lines below look inside the optional; the sizes are asserted
  // before indexing for the same reason.
  ASSERT_TRUE(f.date);
  EXPECT_EQ(f.date->year, 2024);
  EXPECT_EQ(f.date->month, 7);
  EXPECT_EQ(f.date->day, 15);
  EXPECT_EQ(f.pilot, "Ann Example");
  EXPECT_EQ(f.gliderType, "Two-seater");
  EXPECT_EQ(f.gliderId, "D-1234");
  // I02 announces two extensions of first column, last column and code: 3638FXA, then 3940SIU. The
  // first fix has digits from column 36 on, which must not run into its GNSS altitude, 00512.
  ASSERT_EQ(f.extensions.size(), 2u);
  EXPECT_EQ(f.extensions[1].first, 39);
  EXPECT_EQ(f.extensions[1].code, "SIU");

  // A second fix of one second is left out; the times run on.
  ASSERT_EQ(f.fixes.size(), 3u);
  // Of the two fixes at 10:15:01 the first is kept: the checks on fixes[1] find its V and its -12
  // m, not the A and 512 m of the second. The gap at 10:15:02 is not filled, so fixes[2] is three
  // seconds after fixes[0].
  EXPECT_EQ(f.repeatedFixes, 1);
  EXPECT_EQ(f.fixes[0].seconds, 10 * 3600 + 15 * 60);
  EXPECT_EQ(f.fixes[2].seconds, 10 * 3600 + 15 * 60 + 3);
  // 4500100S is 45 degrees and 00.100 minutes, made negative by the S; the W does the same for the
  // longitude.
  EXPECT_DOUBLE_EQ(f.fixes[1].latitude, -(45.0 + 0.1 / 60.0));
  EXPECT_DOUBLE_EQ(f.fixes[1].longitude, -(7.0 + 0.1 / 60.0));
  EXPECT_FALSE(f.fixes[1].valid);
  // The GNSS altitude where there is one, else the pressure altitude; below
  // the sea too.
  EXPECT_EQ(f.fixes[0].Metres(), 512);
  EXPECT_EQ(f.fixes[1].pressureMetres, -12);
  // A GNSS altitude of zero counts as none, so the pressure altitude stands in. Where both are
  // zero, as in the last fix, the answer is 0.
  EXPECT_EQ(f.fixes[1].Metres(), -12);
  EXPECT_EQ(f.fixes[2].Metres(), 0);

  ASSERT_TRUE(f.declaration);
  // The count 2 comes from the declaration's last two digits, while the list holds every point
  // line: takeoff, start, two turnpoints, finish and landing. The turnpoints therefore begin at
  // index 2.
  EXPECT_EQ(f.declaration->turnpoints, 2);
  ASSERT_EQ(f.declaration->points.size(), 6u);
  EXPECT_EQ(f.declaration->points[2].name, "Turn one");
  EXPECT_DOUBLE_EQ(f.declaration->points[2].latitude, -(45.0 + 10.0 / 60.0));
  EXPECT_DOUBLE_EQ(f.declaration->points[3].longitude, 179.0 + 59.999 / 60.0);
}

TEST(IgcReader, LineEndsTheTimeZoneAndMidnight) {
  // CR LF, LF and a last line without an end read alike; the newer date form;
  // past midnight the times run on into the next day.
  const std::string log =
      "AXSH001\r\nHFDTEDATE:311299,01\r\nHFTZNTIMEZONE:-7\r\n"
      "B2359594009786N09650540WA0015300153\r\n"
      "B0000014009786N09650540WA0015300153\n"
      "B0000024009786N09650540WA0015300153";
  const IgcFlight f = ReadIgc(log);
  ASSERT_TRUE(f.date);
  // Two-digit years fall in two centuries: 99 is 1999 here, and 24 is 2024 in the test above.
  EXPECT_EQ(f.date->year, 1999);
  ASSERT_TRUE(f.utcOffsetHours);
  EXPECT_EQ(*f.utcOffsetHours, -7.0);
  ASSERT_EQ(f.fixes.size(), 3u);
  // 23:59:59 is second 86399; the clock then drops to 00:00:01, which is read as a new day, 86400
  // + 1, and not as time going back.
  EXPECT_EQ(f.fixes[1].seconds, 86401);
  EXPECT_EQ(f.fixes[2].seconds, 86402);
}

TEST(IgcReader, RefusesWhatNoRecorderWritesNamingTheLine) {
  // Exactly 35 characters before the line end, the shortest fix accepted; cases that need a good
  // fix before or after the bad line reuse it.
  const std::string fix = "B1200004500000N00700000EA0050000512\n";
  struct Case {
    const char* what;
    std::string log;
    const char* message;
  };
  // Each log has one thing wrong, and the message must name its line, or no line where there is no
  // fix at all. In the case of time going back, the pieces of fix make a second one at 12:10:00,
  // and the third at 11:00:00 is too small a step back to be midnight. The NUL case gives its
  // length, 4, because a string built from the bare literal would stop at the NUL.
  const Case cases[] = {
      {"an empty file", "", "no fix (B record) in it"},
      {"a header only", "AXSH001\nHFDTE010203\n", "no fix (B record) in it"},
      {"a short fix", "AXSH001\nB120000450000\n", "line 2: a fix (B record) is 35 characters or more, this one 13"},
      {"a letter in the time", "B12a0004500000N00700000EA0050000512\n",
       "line 1: the time has a character that is no digit"},
      {"an hour past 23", "B2500004500000N00700000EA0050000512\n", "line 1: the time is no time of day"},
      {"a letter in the latitude", "B1200004500x00N00700000EA0050000512\n",
       "line 1: the latitude has a character that is no digit"},
      {"minutes of 60", "B1200004560000N00700000EA0050000512\n", "line 1: the latitude's minutes are 60 or more"},
      {"past the pole", "B1200009100000N00700000EA0050000512\n", "line 1: the latitude is beyond 90°"},
      {"past the date line", "B1200004500000N18100000EA0050000512\n", "line 1: the longitude is beyond 180°"},
      {"a hemisphere of neither", "B1200004500000X00700000EA0050000512\n",
       "line 1: the latitude ends in neither N nor S"},
      {"a validity of neither", "B1200004500000N00700000EX0050000512\n", "line 1: a fix's validity is neither A nor V"},
      {"a letter in an altitude", "B1200004500000N00700000EA00500005x2\n",
       "line 1: the GNSS altitude has a character that is no digit"},
      {"time going back", fix + fix.substr(0, 3) + "1" + fix.substr(4) + "B1100004500000N00700000EA0050000512\n",
       "line 3: the fix's time goes back from the fix before it"},
      {"a NUL byte", fix + std::string("B12\0", 4) + "\n",
       "line 2: holds a control character (byte 0): this is no IGC file"},
      {"a line of a megabyte", fix + std::string(1 << 20, 'L'),
       "line 2: longer than 1000 characters: this is no IGC file"},
      {"a bad date", "HFDTE310299\n" + fix, "line 1: the date is no day of the year"},
      {"a bad I record", "I02363\n" + fix, "line 1: an I record is its count (two digits) then that many of SSFFCCC"},
      {"a task point with no declaration", "C4500000N00700000EHome\n" + fix,
       "line 1: a task point before the task's declaration"},
      {"a declaration with letters", "C1507241015000000000001xx\n" + fix,
       "line 1: a task's first C record is DDMMYYHHMMSSDDMMYYNNNNTT: dates, times, task number, turnpoints"},
      {"a task point's bad latitude", "C150724101500000000000102\nC4599000N00700000EHome\n" + fix,
       "line 2: the latitude's minutes are 60 or more"},
  };
  for (const Case& c : cases) {
    try {
      ReadIgc(c.log);
      // Reached only if the bad log was accepted; without this line such a case would pass
      // unnoticed.
      ADD_FAILURE() << c.what << ": read";
    } catch (const IgcError& e) {
      EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
  }
}

TEST(IgcReader, RefusesMoreFixesThanAnyFlightHas) {
  std::string log;
  char b[40];
  // The bound is inclusive, to make one fix more than the limit. Each fix is a second after the
  // last, so none is dropped as a repeat, and fix 86401 wraps to 00:00:00 and relies on the
  // reader's midnight rule.
  for (std::size_t i = 0; i <= simhost::igc::kMostFixes; ++i) {
    const std::size_t t = i % 86400;
    // The record is 35 characters, a line end and the terminator, 37 in all, within the 40 of b.
    std::snprintf(b, sizeof b, "B%02zu%02zu%02zu4500000N00700000EA0050000512\n", t / 3600, t / 60 % 60, t % 60);
    log += b;
  }
  try {
    ReadIgc(log);
    ADD_FAILURE() << "read";
  } catch (const IgcError& e) {
    // There are no header lines, so the line number equals the fix number: 131072 + 1.
    EXPECT_EQ(std::string(e.what()), "line 131073: more than 131072 fixes: longer than any flight");
  }
}

TEST(IgcReader, AFileIsNamedInItsRefusal) {
  const testing_support::ScratchFolder scratch;
  const std::filesystem::path file = scratch.Path() / "flight.igc";
  try {
    // This read must come before the file is written below, as it expects the path to be missing.
    simhost::igc::ReadIgcFile(file);
    ADD_FAILURE() << "read";
  } catch (const IgcError& e) {
    EXPECT_EQ(std::string(e.what()), file.string() + ": does not exist");
  }
  testing_support::WriteFile(file, "AXSH001\r\nB12000\r\n");
  try {
    simhost::igc::ReadIgcFile(file);
    ADD_FAILURE() << "read";
  } catch (const IgcError& e) {
    // The file's name is put before the reader's own message. The length given is 6, so the CR of
    // the line end is not counted as part of the record.
    EXPECT_EQ(std::string(e.what()), file.string() + ": line 2: a fix (B record) is 35 characters or more, this one 6");
  }
}

}  // namespace
