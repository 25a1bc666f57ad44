// The trace: one row per frame with every column in place, empty cells for
// what was absent, fixed decimals, and the same bytes in any locale.
#include "tools/simhost/record/trace_csv.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simhost/flight_fixture.h"

namespace {

using namespace simhost::record;
using Row = std::vector<std::string>;

// The header the trace must have, in order. It does two jobs: the header row is compared with it
// whole, and Column() turns a name into a cell's index by its place here. A column added, renamed
// or moved in the trace has to change here too, or the tests read the wrong cells. The thermal
// names count from 1, the sample's slots from 0.
const std::vector<std::string> kColumns = {"frame",
                                           "time_s",
                                           "frame_s",
                                           "phase",
                                           "x_arcsec",
                                           "y_arcsec",
                                           "altitude_ft",
                                           "height_agl_ft",
                                           "heading_deg",
                                           "pitch_deg",
                                           "bank_deg",
                                           "airspeed_kt",
                                           "ground_speed_kt",
                                           "vertical_speed_fpm",
                                           "tug_present",
                                           "tug_x_arcsec",
                                           "tug_y_arcsec",
                                           "tug_altitude_ft",
                                           "tug_heading_deg",
                                           "tug_speed_kt",
                                           "needle_fpm",
                                           "thermal1_x_arcsec",
                                           "thermal1_y_arcsec",
                                           "thermal2_x_arcsec",
                                           "thermal2_y_arcsec",
                                           "thermal3_x_arcsec",
                                           "thermal3_y_arcsec",
                                           "surface_temp_f",
                                           "dew_point_f",
                                           "wind_dir_deg",
                                           "wind_speed_kt",
                                           "gust_speed_kt",
                                           "layer_base_ft",
                                           "layer_height_ft",
                                           "air_wind_dir_deg",
                                           "air_wind_speed_kt"};

// The stream is made afresh on each call and takes the global C++ locale of that moment, which the
// locale test relies on.
std::string Trace(const FlightRecord& record) {
  std::ostringstream out;
  WriteTrace(record, out);
  return out.str();
}

// Splits on bare commas with no notion of quoting, so a comma inside a value, a decimal comma
// included, shows up as an extra cell. The newline that ends the text adds no row.
std::vector<Row> Rows(const std::string& csv) {
  std::vector<Row> rows;
  std::istringstream lines(csv);
  std::string line;
  while (std::getline(lines, line)) {
    Row& row = rows.emplace_back();
    std::size_t from = 0;
    // Neighbouring commas give an empty cell: "7,,1" yields "7" (from 0 to 1), "" (from 2 to 2),
    // then "1" from 3 on.
    for (std::size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', from)) {
      row.push_back(line.substr(from, comma - from));
      from = comma + 1;
    }
    // What follows the last comma counts even when empty, so a line with n commas gives n + 1
    // cells and a row ending in absent values keeps its full width.
    row.push_back(line.substr(from));
  }
  return rows;
}

// An unknown name fails the test but still returns a valid index, so the caller's lookup stays in
// bounds and the test runs on to report the rest.
std::size_t Column(const std::string& name) {
  for (std::size_t i = 0; i < kColumns.size(); ++i) {
    if (kColumns[i] == name) return i;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

TEST(Trace, OneRowPerFrameUnderTheHeader) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const std::string csv = Trace(record);
  // Checked on the raw text because Rows() gives the same result with or without the last newline.
  ASSERT_EQ(csv.back(), '\n');
  const std::vector<Row> rows = Rows(csv);
  ASSERT_EQ(rows.size(), record.samples.size() + 1);
  EXPECT_EQ(rows[0], kColumns);
  for (std::size_t i = 0; i < record.samples.size(); ++i) {
    const Row& row = rows[i + 1];
    // Fatal, since the lookups below index the row by columns of the full header.
    ASSERT_EQ(row.size(), kColumns.size()) << "row " << i + 1;
    EXPECT_EQ(row[Column("frame")], std::to_string(record.samples[i].frame));
    EXPECT_EQ(row[Column("phase")], PhaseName(record.samples[i].phase));
  }
  // A record without samples still writes its header, and nothing else.
  EXPECT_EQ(Rows(Trace(FlightRecord{})), std::vector<Row>{kColumns});
}

TEST(Trace, AbsentValuesLeaveEmptyCells) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const std::vector<Row> rows = Rows(Trace(record));
  const std::vector<std::size_t> tugCells = {Column("tug_x_arcsec"), Column("tug_y_arcsec"), Column("tug_altitude_ft"),
                                             Column("tug_heading_deg"), Column("tug_speed_kt")};
  // Counts of empty cells, used after the loop to show that the fixture exercised both states;
  // without them a flight with the tug present throughout would pass unnoticed.
  int tugAbsent = 0, needleAbsent = 0, slotsEmpty[3] = {};
  for (std::size_t i = 0; i < record.samples.size(); ++i) {
    const FrameSample& s = record.samples[i];
    const Row& row = rows[i + 1];
    EXPECT_EQ(row[Column("tug_present")], s.tug.present ? "1" : "0");
    // The flag column itself is filled in both states, "1" or "0"; only the tug's values go blank.
    for (const std::size_t c : tugCells) EXPECT_EQ(row[c].empty(), !s.tug.present) << kColumns[c] << ", row " << i + 1;
    EXPECT_EQ(row[Column("needle_fpm")].empty(), !s.hasNeedle) << "row " << i + 1;
    for (int k = 0; k < 3; ++k) {
      const std::string slot = "thermal" + std::to_string(k + 1);
      EXPECT_EQ(row[Column(slot + "_x_arcsec")].empty(), !s.thermals[k].active) << slot << ", row " << i + 1;
      EXPECT_EQ(row[Column(slot + "_y_arcsec")].empty(), !s.thermals[k].active) << slot << ", row " << i + 1;
      slotsEmpty[k] += s.thermals[k].active ? 0 : 1;
    }
    tugAbsent += s.tug.present ? 0 : 1;
    needleAbsent += s.hasNeedle ? 0 : 1;
    EXPECT_FALSE(row[Column("x_arcsec")].empty());
    EXPECT_FALSE(row[Column("surface_temp_f")].empty());
  }
  // The flight has both states of each, so both were looked at.
  const int frames = static_cast<int>(record.samples.size());
  for (const int absent : {tugAbsent, needleAbsent, slotsEmpty[0], slotsEmpty[1]}) {
    EXPECT_GT(absent, 0);
    EXPECT_LT(absent, frames);
  }
  // The third slot is empty in every frame of the fixture, so it is left out of the loop above. A
  // fixture that starts using it has to move it there.
  EXPECT_EQ(slotsEmpty[2], frames);
}

// One frame with chosen values, written at the trace's fixed decimals.
FlightRecord OneFrame() {
  FrameSample s;
  s.frame = 7;
  s.simSeconds = 12.345678;
  s.frameSeconds = 1.0 / 60.0;
  s.phase = Phase::kFinalGlide;
  s.user.present = true;
  // The altitude carries when rounded to two decimals: 2519.996 becomes 2520.00.
  s.user.position = MapPoint{6000.123456, -12.5, 2519.996};
  s.user.heightAboveGroundFeet = 2019.994;
  s.user.headingRadians = std::numbers::pi / 2;
  // Small enough to round to zero at two decimals, which must then lose its minus sign.
  s.user.pitchRadians = -1e-9;
  s.user.bankRadians = -std::numbers::pi / 6;
  s.user.speedKnots = 65.432;
  s.user.groundSpeedKnots = 51.006;
  s.user.verticalSpeedFpm = -312.46;
  s.tug.present = true;
  s.tug.position = MapPoint{6001.5, 6000.0, 2540.0};
  s.tug.headingRadians = 3 * std::numbers::pi / 2;
  s.tug.speedKnots = 70.0;
  s.hasNeedle = true;
  s.needle = -187.26;
  // Slot 1 lands in the thermal2 columns; the thermal1 cells are expected to be empty.
  s.thermals[1] = ThermalSample{true, 6326.0, 6003.0};
  s.weather = WeatherSample{-5, -12, 0, 0, 3, 7500, 2000};
  // Rounds up to 360.00 and is expected to stay so, not wrap to 0.00.
  s.windFromDegrees = 359.996;
  s.windKnots = 14.25;
  FlightRecord record;
  record.samples.push_back(s);
  return record;
}

TEST(Trace, CellsHoldTheValuesAtFixedDecimals) {
  // Row 0 is the header, so the single frame is row 1.
  const Row row = Rows(Trace(OneFrame()))[1];
  const struct {
    const char* column;
    const char* cell;
  } cells[] = {{"frame", "7"},
               {"time_s", "12.3457"},
               {"frame_s", "0.016667"},
               {"phase", "final glide"},
               {"x_arcsec", "6000.1235"},
               {"y_arcsec", "-12.5000"},
               {"altitude_ft", "2520.00"},
               {"height_agl_ft", "2019.99"},
               {"heading_deg", "90.00"},
               {"pitch_deg", "0.00"},  // not "-0.00"
               {"bank_deg", "-30.00"},
               {"airspeed_kt", "65.43"},
               {"ground_speed_kt", "51.01"},
               {"vertical_speed_fpm", "-312.5"},
               {"tug_present", "1"},
               {"tug_x_arcsec", "6001.5000"},
               {"tug_heading_deg", "270.00"},
               {"tug_speed_kt", "70.00"},
               {"needle_fpm", "-187.3"},
               {"thermal1_x_arcsec", ""},
               {"thermal2_x_arcsec", "6326.0000"},
               {"thermal2_y_arcsec", "6003.0000"},
               {"surface_temp_f", "-5"},
               {"dew_point_f", "-12"},
               {"gust_speed_kt", "3"},
               {"layer_height_ft", "2000"},
               {"air_wind_dir_deg", "360.00"},
               {"air_wind_speed_kt", "14.25"}};
  for (const auto& c : cells) EXPECT_EQ(row[Column(c.column)], c.cell) << c.column;
}

// Cells that mostly repeat from row to row are copied while their value
// holds: a changed value, and a value back again, show as they are.
TEST(Trace, RepeatedCellsFollowTheirValues) {
  FlightRecord record = OneFrame();
  FrameSample changed = record.samples[0];
  changed.frame = 8;
  changed.frameSeconds = 0.02;
  // Negative zero prints as "0.0", the same rule as for a small negative that rounds to nothing.
  changed.needle = -0.0;
  changed.thermals[1].y = 6003.25;
  changed.weather.windSpeed = 9;
  // The same digits with the sign turned, so the cell changes by its sign alone.
  changed.weather.layerBase = -7500;
  // Exactly representable in binary, so a true tie at two decimals: it goes to the even digit,
  // 3.12, where rounding half up would give 3.13.
  changed.windKnots = 3.125;
  record.samples.push_back(changed);
  // The first frame again, number included, so its whole row must equal the first one.
  record.samples.push_back(record.samples[0]);
  const std::vector<Row> rows = Rows(Trace(record));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3], rows[1]);
  const struct {
    const char* column;
    const char* first;
    const char* second;
  } cells[] = {{"frame_s", "0.016667", "0.020000"},
               {"needle_fpm", "-187.3", "0.0"},
               {"thermal2_y_arcsec", "6003.0000", "6003.2500"},
               {"wind_speed_kt", "0", "9"},
               {"layer_base_ft", "7500", "-7500"},
               {"air_wind_speed_kt", "14.25", "3.12"}};
  for (const auto& c : cells) {
    EXPECT_EQ(rows[1][Column(c.column)], c.first) << c.column;
    EXPECT_EQ(rows[2][Column(c.column)], c.second) << c.column;
  }
}

// A cell emptied for a row and filled again with the value it held before
// shows that value, not the empty row's nothing.
TEST(Trace, ACellEmptiedAndFilledAgainShowsItsValue) {
  FlightRecord record = OneFrame();
  FrameSample gone = record.samples[0];
  // Only the flags are cleared. The coordinates and the needle keep their numbers through all
  // three frames, so a writer that looked for changed values alone would miss both the emptying
  // and the refilling.
  gone.thermals[1].active = false;
  gone.hasNeedle = false;
  record.samples.push_back(gone);
  record.samples.push_back(record.samples[0]);
  const std::vector<Row> rows = Rows(Trace(record));
  ASSERT_EQ(rows.size(), 4u);
  for (const char* column : {"thermal2_x_arcsec", "thermal2_y_arcsec", "needle_fpm"}) {
    EXPECT_EQ(rows[2][Column(column)], "") << column;
    EXPECT_EQ(rows[3][Column(column)], rows[1][Column(column)]) << column;
    // Two empty cells would also satisfy the equality above; this rules them out.
    EXPECT_NE(rows[3][Column(column)], "") << column;
  }
}

TEST(Trace, BrokenValuesShowAndStayInTheirCells) {
  FlightRecord record = OneFrame();
  AircraftSample& u = record.samples[0].user;
  const double inf = std::numeric_limits<double>::infinity();
  // A NaN's sign is dropped, so both coordinates are expected as plain "nan", while an infinity
  // keeps its sign.
  u.position = MapPoint{std::nan(""), -std::nan(""), inf};
  u.heightAboveGroundFeet = -inf;
  // With two decimals this would take 304 characters in fixed notation: 301 digits, the point and
  // two more.
  u.speedKnots = 1e300;
  // Still finite once turned into degrees, about -5.7e301, so it tests length and not overflow.
  u.headingRadians = -1e300;
  // The smallest positive double, which rounds to zero at one decimal.
  record.samples[0].needle = std::numeric_limits<double>::denorm_min();
  const std::vector<Row> rows = Rows(Trace(record));
  ASSERT_EQ(rows.size(), 2u);
  const Row& row = rows[1];
  ASSERT_EQ(row.size(), kColumns.size());
  EXPECT_EQ(row[Column("x_arcsec")], "nan");
  EXPECT_EQ(row[Column("y_arcsec")], "nan");
  EXPECT_EQ(row[Column("altitude_ft")], "inf");
  EXPECT_EQ(row[Column("height_agl_ft")], "-inf");
  EXPECT_EQ(row[Column("needle_fpm")], "0.0");
  // Too long in fixed notation: still one bounded cell, still a number.
  for (const char* column : {"airspeed_kt", "heading_deg"}) {
    const std::string& cell = row[Column(column)];
    EXPECT_LE(cell.size(), 40u) << column;
    // An exponent shows the value was written in scientific form, not cut off at the limit.
    EXPECT_NE(cell.find("e+"), std::string::npos) << column << ": " << cell;
  }
  EXPECT_EQ(row[Column("tug_x_arcsec")], "6001.5000");  // the cells after are where they belong
}

// Writes ',' for the decimal point and groups thousands with '.'.
struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The byte 3, not the character '3': groups of three digits. A stream using this facet would
  // write 7500 as 7.500 and 6000.1235 with a comma before its decimals, which Rows() would split
  // in two.
  std::string do_grouping() const override { return "\3"; }
};

TEST(Trace, SameRecordSameBytesInAnyLocale) {
  const FlightRecord record = simhost_test::SyntheticFlight();
  const std::string plain = Trace(record);
  // Built a second time, so equal bytes also show that the fixture gives the same flight on each
  // call.
  const FlightRecord replay = simhost_test::SyntheticFlight();
  EXPECT_EQ(Trace(replay), plain);

  // The locale owns the facet and deletes it with its last copy, so there is no delete here.
  const std::locale comma(std::locale::classic(), new CommaDecimals);
  std::ostringstream imbued;
  imbued.imbue(comma);
  WriteTrace(record, imbued);
  EXPECT_EQ(imbued.str(), plain);

  // The C library's locale too, where the machine has one with a decimal comma.
  const std::locale previous = std::locale::global(comma);
  // Set apart from the C++ global locale, because one built from a custom facet has no name to
  // hand to the C library. Where the machine lacks this locale the call returns null and changes
  // nothing; the check then covers the C++ locale alone, and the failure message says which case
  // ran.
  const bool cLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
  // Must come while both locales are switched: the stream inside Trace() picks up the global one
  // as it is built.
  const std::string underGlobal = Trace(record);
  // Both are put back before the comparison, since they hold for the whole process and would reach
  // the tests that run after this one.
  std::setlocale(LC_NUMERIC, "C");
  std::locale::global(previous);
  EXPECT_EQ(underGlobal, plain) << (cLocale ? "with" : "without") << " a decimal-comma C locale";
}

}  // namespace
