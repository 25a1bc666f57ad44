/*
 * Feeds scenario texts to the reader and checks either the fields that come out or the message of
 * the ScenarioError. Most cases append a few lines to one smallest scenario, so the line numbers
 * in the expected messages count on from its nine lines. The shipped scenarios are read from the
 * source tree, the rest against a scratch folder that holds an empty host folder. Later tests
 * bound what the TOML reader is given: depth, encoding, counts and lengths, with cases on both
 * sides of a limit. The last ones damage a real scenario at random and offer paths that are not
 * regular files.
 */
#include "tools/simhost/scenario/scenario_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "frame/tags.h"
#include "tests/support/host_fixture.h"

namespace {

using simhost::scenario::ReadScenario;
using simhost::scenario::ReadScenarioText;
using simhost::scenario::ScenarioError;

// Lines 1 to 9; a case appends from line 10 on.
const std::string kSmallest =
    "name = \"small\"\n"
    "folder = \"host\"\n"
    "plugins = [\"vexilo\"]\n"
    "[user]\n"
    "title = \"Glider\"\n"
    "size = 0.2\n"
    "x = 6000\n"
    "y = 6000\n"
    "altitude = 502\n";

// The path File() gives is never written by these tests: the text is handed over directly, and the
// path serves to name the scenario in messages and to resolve the relative paths in it.
class ScenarioFile : public ::testing::Test {
 protected:
  // The smallest scenario names "host" as its folder, and a folder that does not exist is refused,
  // so it has to be there before any text is read. The modules folder in it also serves the case
  // of a file entry that names a folder.
  ScenarioFile() { std::filesystem::create_directories(scratch_.Path() / "host/modules"); }
  std::filesystem::path File() const { return scratch_.Path() / "flight.toml"; }
  // The error's text, or "" when the scenario reads.
  std::string ErrorOf(const std::string& text) const {
    // Catches ScenarioError alone. Any other exception passes through and fails the test, so it
    // cannot be mistaken for a refusal.
    try {
      ReadScenarioText(text, File());
    } catch (const ScenarioError& e) {
      return e.what();
    }
    return "";
  }
  // Holds the host folder and whatever files a test adds, so one test's files do not reach
  // another's.
  testing_support::ScratchFolder scratch_;
};

// Pins the value of each option the smallest scenario leaves out. A scenario that relies on a
// default flies differently when one of these changes.
TEST_F(ScenarioFile, TheSmallestScenarioReadsWithItsDefaults) {
  const auto s = ReadScenarioText(kSmallest, File());
  // A relative folder is taken from the scenario file's own folder, not from the working
  // directory.
  EXPECT_EQ(s.hostFolder, scratch_.Path() / "host");
  EXPECT_EQ(s.durationSeconds, 1800.0);
  EXPECT_EQ(s.frameRate, 60.0);
  // Absent is kept apart from zero: a calendar time or a UTC offset that was not given reads as no
  // value, while the anchor's latitude and longitude fall back to 0.
  EXPECT_FALSE(s.calendarSeconds.has_value());
  EXPECT_EQ(s.user.position.altitude, 502.0);
  EXPECT_TRUE(s.timeline.empty());
  EXPECT_EQ(s.anchor.latitude, 0.0);
  EXPECT_EQ(s.anchor.longitude, 0.0);
  EXPECT_FALSE(s.anchor.utcOffsetHours.has_value());
}

// Ties the test to values in scenarios/default.toml; an edit to that file's rate, instances,
// anchor or last step has to be followed here.
TEST_F(ScenarioFile, TheShippedSessionReads) {
  const auto s = ReadScenario(std::filesystem::path(GLIDING_SOURCE_DIR) / "scenarios/default.toml");
  EXPECT_GE(s.durationSeconds, 1800.0);
  EXPECT_EQ(s.frameRate, 60.0);
  ASSERT_EQ(s.instances.size(), 4u);
  EXPECT_EQ(s.instances[3].parameters.at(0).first, frame::tag::user);
  ASSERT_FALSE(s.timeline.empty());
  // The last step is the release from tow: 2,000 ft above the field sends the dtch command, and
  // the same step hands over to a pilot whose MacCready setting is automatic.
  EXPECT_EQ(s.timeline.back().aboveFieldFeet, 2000.0);
  EXPECT_EQ(s.timeline.back().command, frame::tag::dtch);
  EXPECT_EQ(s.anchor.latitude, 38.5);
  EXPECT_EQ(s.anchor.longitude, -99.0);
  EXPECT_TRUE(s.timeline.back().soaring.macCreadyAuto);
  // Checked on a text of its own, with a negative half hour, so that neither the sign nor the
  // fraction is lost.
  EXPECT_EQ(ReadScenarioText(kSmallest + "[world]\nutc_offset_hours = -6.5\n", File()).anchor.utcOffsetHours, -6.5);
}

TEST_F(ScenarioFile, StepsAndTilesReadAsWritten) {
  // The first entry under [files] names this file, which is already in the host folder; the second
  // is marked new and names one that is not.
  std::filesystem::create_directories(scratch_.Path() / "host/modules/pc");
  std::ofstream(scratch_.Path() / "host/modules/pc/Thermara.txt") << "shipped";
  const auto s = ReadScenarioText(kSmallest +
                                      "[[terrain.tiles]]\nrow = 107\ncolumns = [99, 101]\narea_code = 61\n"
                                      "[[timeline]]\nat = 1\nmenu = [\"Plugins\", \"Towlane\"]\n"
                                      "[[timeline]]\nafter = 0.5\nkey = [14, 1]\n"
                                      "[[timeline]]\nabove_field = 2000\ncommand = \"dtch\"\npilot = \"thermals\"\n"
                                      "[files]\n\"modules/pc/Thermara.txt\" = \"0.1 70 5000 0.5 0\"\n\"" +
                                      std::string(63, 'n') + "\" = { text = \"\", new = true }\n",
                                  File());
  // One [[terrain.tiles]] entry stays one tile range: its columns [99, 101] are kept as first and
  // last and not spread into three tiles.
  ASSERT_EQ(s.tiles.size(), 1u);
  EXPECT_EQ(s.tiles[0].firstColumn, 99);
  EXPECT_EQ(s.tiles[0].lastColumn, 101);
  ASSERT_EQ(s.timeline.size(), 3u);
  // A menu is written as the pair of menu and item, so the item is the second text.
  EXPECT_EQ(s.timeline[0].menuItem, "Towlane");
  EXPECT_EQ(s.timeline[1].afterSeconds, 0.5);
  // The second number of key = [14, 1] is the modifiers.
  EXPECT_EQ(s.timeline[1].modifiers, 1);
  EXPECT_EQ(s.timeline[2].pilot, simhost::scenario::PilotMode::kThermals);
  // Steps are counted from 1 in this label as in the error messages, though the vector counts from
  // 0.
  EXPECT_EQ(s.timeline[0].where, "timeline[1]");
  std::set<std::filesystem::path> files;
  // Gathered into a set so that the comparison does not depend on the order of the entries. The
  // name of 63 characters is the longest allowed; a longer one is among the refusals below.
  for (const auto& [path, text] : s.hostFiles) files.insert(path);
  EXPECT_EQ(files, (std::set<std::filesystem::path>{"modules/pc/Thermara.txt", std::string(63, 'n')}));
}

TEST_F(ScenarioFile, PolarSoaringAndExpectationsReadAsWritten) {
  using simhost::scenario::PilotMode;
  // The four steps cover a glide with its speed, a soaring step with its options given, one with
  // none, and one with an automatic MacCready setting. Their order matters, as the checks below go
  // by index.
  const auto s = ReadScenarioText(kSmallest +
                                      "[user.polar]\npoints = [[70, 0.6], [110, 0.95], [200, 3.5]]\nstall_kmh = 62.5\n"
                                      "[[timeline]]\npilot = \"glide\"\nspeed_kt = 55\n"
                                      "[[timeline]]\npilot = \"soar\"\nclouds = [\"cu\", \"" +
                                      std::string(62, 'c') +
                                      "\"]\nhome_after = 3600\nsafety_height = 0\nmac_cready = 3.5\n"
                                      "[[timeline]]\npilot = \"soar\"\n"
                                      "[[timeline]]\npilot = \"soar\"\nmac_cready = \"auto\"\n"
                                      "[expect]\nthermals_used = 3\nlanded_at_field = true\n",
                                  File());
  ASSERT_TRUE(s.user.polar.has_value());
  // A point is an airspeed in km/h and then the sink at it; the speeds must rise from point to
  // point.
  EXPECT_EQ(s.user.polar->points[0][0], 70.0);
  EXPECT_EQ(s.user.polar->points[2][1], 3.5);
  EXPECT_EQ(s.user.polar->stallKmh, 62.5);
  ASSERT_EQ(s.timeline.size(), 4u);
  EXPECT_EQ(s.timeline[0].glideKnots, 55.0);
  const auto& soar = s.timeline[1];
  EXPECT_EQ(soar.pilot, PilotMode::kSoaring);
  // The glide speed belongs to the step that gave it: it does not carry over to the next one.
  EXPECT_FALSE(soar.glideKnots.has_value());
  // The list given replaces the default cloud instead of adding to it. The second name has 62
  // characters, the longest allowed.
  EXPECT_EQ(soar.soaring.clouds, (std::vector<std::string>{"cu", std::string(62, 'c')}));
  EXPECT_EQ(soar.soaring.homeAfterSeconds, 3600.0);
  // Zero is a real setting here, the lowest allowed, and must not be taken for "not given", which
  // would read as 500.
  EXPECT_EQ(soar.soaring.safetyHeightFeet, 0.0);
  EXPECT_EQ(soar.soaring.macCreadyKnots, 3.5);
  // mac_cready takes a number or "auto". A number sets the knots and leaves the flag off; "auto"
  // sets the flag and leaves the knots at their default of 2.
  EXPECT_FALSE(soar.soaring.macCreadyAuto);
  EXPECT_TRUE(s.timeline[3].soaring.macCreadyAuto);
  EXPECT_EQ(s.timeline[3].soaring.macCreadyKnots, 2.0) << "auto starts from the default";
  // A soaring step without options takes the pilot's defaults.
  const auto& plain = s.timeline[2].soaring;
  EXPECT_EQ(plain.clouds, std::vector<std::string>{"thermal_cloud"});
  EXPECT_FALSE(plain.homeAfterSeconds.has_value());
  EXPECT_EQ(plain.safetyHeightFeet, 500.0);
  EXPECT_EQ(plain.macCreadyKnots, 2.0);
  EXPECT_FALSE(plain.macCreadyAuto);
  EXPECT_EQ(s.expect.thermalsUsed, 3);
  EXPECT_TRUE(s.expect.landedAtField);

  const auto smallest = ReadScenarioText(kSmallest, File());
  EXPECT_FALSE(smallest.user.polar.has_value());
  // Without an [expect] table nothing is demanded of the flight: no thermals and no landing at the
  // field.
  EXPECT_EQ(smallest.expect.thermalsUsed, 0);
  EXPECT_FALSE(smallest.expect.landedAtField);
}

// The trainer's polar passes the reader's own check, so the host's default is one it would accept.
TEST_F(ScenarioFile, TheShippedTaskAndLandRead) {
  using simhost::task::ZoneKind;
  // Like the shipped session above, this pins values of a scenario file, here its task, its land,
  // its last step and what it expects.
  const auto s = ReadScenario(std::filesystem::path(GLIDING_SOURCE_DIR) / "scenarios/cross-country.toml");
  ASSERT_TRUE(s.task.has_value());
  EXPECT_EQ(s.task->start.zone, ZoneKind::kLine);
  ASSERT_EQ(s.task->turnpoints.size(), 2u);
  EXPECT_EQ(s.task->turnpoints[0].name, "Alder");
  EXPECT_EQ(s.task->turnpoints[0].zone, ZoneKind::kSector);
  // The file gives radii in metres and the task holds feet: 10,000 m / 0.3048 is about 32,808 ft.
  EXPECT_NEAR(s.task->turnpoints[0].radiusFeet, 10000.0 / 0.3048, 1e-6);
  EXPECT_EQ(s.task->turnpoints[1].zone, ZoneKind::kCylinder);
  // A finish is written "line" or "ring" in the file, and "cylinder" is refused there; a ring is
  // held as the cylinder zone.
  EXPECT_EQ(s.task->finish.zone, ZoneKind::kCylinder);
  ASSERT_TRUE(s.land.has_value());
  // Checks the product, so the land may change its shape but not its number of cells.
  EXPECT_EQ(s.land->rows * s.land->columns, 625);
  EXPECT_EQ(s.timeline.back().soaring.deviationNm, 3.0);
  EXPECT_EQ(s.expect.thermalsReplaced, 6);
}

TEST_F(ScenarioFile, ALandFromAGridFileBesideTheScenario) {
  std::filesystem::create_directories(scratch_.Path() / "lands");
  // Two lines of two cells, where '.' is a cell without a thermal. The grid gives the number of
  // rows and columns, so the scenario says only where its corner lies.
  std::ofstream(scratch_.Path() / "lands/north.txt") << "61 .\n. 123\n";
  const auto s = ReadScenarioText(kSmallest +
                                      "[terrain.land]\ngrid = \"lands/north.txt\"\nfirst_row = 5\nfirst_column = 7\n"
                                      "position_values = [40000]\n",
                                  File());
  ASSERT_TRUE(s.land.has_value());
  EXPECT_EQ(s.land->rows, 2);
  EXPECT_EQ(s.land->columns, 2);
  // Two of the four cells have a code, so two tiles come out. The grid's last line is the lowest
  // row: 123 stands second on it, which is row 5 and column 7 + 1 = 8, and it comes first. The 61
  // on the line above it is in row 6.
  const auto tiles = simhost::scenario::ThermalTiles(*s.land);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0].row, 5);
  EXPECT_EQ(tiles[0].column, 8);
  EXPECT_EQ(tiles[0].areaCode, 123);
  // A bad line of the grid is named by the grid's file and line.
  std::ofstream(scratch_.Path() / "lands/north.txt") << "61 .\n. x\n";
  // The file is written again with an x in the second cell of its second line. Both numbers in "2:
  // tile 2" count from 1, and the path is the one the scenario gave.
  EXPECT_NE(ErrorOf(kSmallest + "[terrain.land]\ngrid = \"lands/north.txt\"\nfirst_row = 5\nfirst_column = 7\n"
                                "position_values = [40000]\n")
                .find("lands/north.txt:2: tile 2: expected an area code or '.'"),
            std::string::npos);
}

// The polar used when a scenario has none never goes through the reader, so this writes it out as
// text and reads it back.
TEST_F(ScenarioFile, TheDefaultPolarIsOneTheReaderAccepts) {
  const simhost::scenario::PolarSettings d = simhost::scenario::DefaultPolar();
  EXPECT_EQ(d.stallKmh, 65.0);
  EXPECT_EQ(d.points[1][0], 125.0);
  std::string text = kSmallest + "[user.polar]\npoints = [";
  // std::to_string writes six decimals, so the exact comparison below holds for values that need
  // no more than that. The comma after the last point is allowed in a TOML array.
  for (const auto& point : d.points) text += "[" + std::to_string(point[0]) + ", " + std::to_string(point[1]) + "], ";
  text += "]\nstall_kmh = " + std::to_string(d.stallKmh) + "\n";
  const auto s = ReadScenarioText(text, File());
  ASSERT_TRUE(s.user.polar.has_value());
  EXPECT_EQ(s.user.polar->points, d.points);
  EXPECT_EQ(s.user.polar->stallKmh, d.stallKmh);
}

// One row of the refusals below. The struct has no line number of its own: where the line matters
// it is part of the expected text.
struct BadCase {
  const char* what;
  const char* text;  // appended after the smallest scenario, or replacing it when it starts with '!'
  // A part of the message, not the whole, so the wording around it may change. A row that begins
  // with "flight.toml:11" also pins the line.
  const char* expected;
};

// Every message names the file, and the line and key where they are known.
TEST_F(ScenarioFile, BadScenariosAreRefusedNamingTheFileLineAndKey) {
  const BadCase cases[] = {
      {"syntax", "[flight\n", "flight.toml"},
      {"unknown key", "colour = 1\n", "flight.toml:10: user.colour: unknown key"},
      {"unknown key in a table", "[flight]\nminute = 3\n", "flight.toml:11: flight.minute: unknown key"},
      {"wrong type", "[flight]\nframe_rate = \"fast\"\n", "flight.toml:11: flight.frame_rate: expected a number"},
      {"out of range", "[flight]\nframe_rate = 0\n", "flight.frame_rate: expected a number from 1 to 1000"},
      {"not a number", "[flight]\nframe_rate = nan\n", "flight.frame_rate: expected a number"},
      {"not finite", "[flight]\nseconds = inf\n", "flight.seconds: expected a number"},
      {"two durations", "[flight]\nminutes = 3\nseconds = 4\n", "in \"minutes\" or in \"seconds\", not both"},
      {"latitude near the pole", "[world]\nlatitude = 80.5\n",
       "flight.toml:11: world.latitude: expected a number from -80 to 80"},
      {"longitude past the date line", "[world]\nlongitude = -180.25\n",
       "flight.toml:11: world.longitude: expected a number from -180 to 180"},
      {"unknown key in the world", "[world]\naltitude = 3\n", "flight.toml:11: world.altitude: unknown key"},
      {"calendar before 1970", "[flight]\ncalendar_time = -1\n", "flight.calendar_time: expected a whole number"},
      {"missing key", "!name = \"x\"\nfolder = \"host\"\nplugins = []\n", "scenario: missing key \"user\""},
      {"missing folder", "!name = \"x\"\nfolder = \"elsewhere\"\n", "flight.toml:2: folder: no such folder"},
      {"file outside the folder", "[files]\n\"../beside.txt\" = \"x\"\n",
       "files.\"../beside.txt\": expected a relative path"},
      {"absolute file", "[files]\n\"/tmp/x.txt\" = \"x\"\n", "files.\"/tmp/x.txt\": expected a relative path"},
      {"back-slashed file", "[files]\n\"a\\\\..\\\\b.txt\" = \"x\"\n", "expected a relative path"},
      {"library name with a folder", "!name = \"x\"\nfolder = \"host\"\nplugins = [\"../vexilo\"]\n",
       "flight.toml:3: plugins[1]: expected a library name"},
      {"library listed twice", "!name = \"x\"\nfolder = \"host\"\nplugins = [\"towlane\", \"vexilo\", \"towlane\"]\n",
       "flight.toml:3: plugins[3]: \"towlane\" is listed twice"},
      {"file that is a folder", "[files]\n\"modules\" = \"x\"\n",
       "flight.toml:11: files.\"modules\": is a folder in the host folder"},
      {"file no plug-in can name",
       "[files]\n\"modules/01234567890123456789012345678901234567890123456789012345\" = \"x\"\n",
       "flight.toml:11: files.\"modules/01234567890123456789012345678901234567890123456789012345\": longer than 63 "
       "characters"},
      {"long tag", "[[instances]]\nkind = \"subsystem\"\ntype = \"vxlo\"\n",
       "instances[1].kind: expected a tag of four"},
      {"parameter name", "[[instances]]\nkind = \"subs\"\ntype = \"vxlo\"\nparameters = { title = \"G\" }\n",
       "instances[1].parameters.title: expected a tag"},
      {"two actions", "[[timeline]]\ncommand = \"atch\"\nreset = true\n", "timeline[1]: one action per step"},
      {"no action", "[[timeline]]\nat = 3\n", "timeline[1]: a step needs an action or a pilot"},
      {"station without a name", "[[timeline]]\npilot = \"station\"\n",
       "timeline[1]: a \"station\" pilot needs \"behind\""},
      {"unknown pilot", "[[timeline]]\npilot = \"loop\"\n", "timeline[1].pilot: expected \"hands-off\""},
      {"menu of one", "[[timeline]]\nmenu = [\"Plugins\"]\n", "timeline[1].menu: expected an array of 2"},
      {"second step", "[[timeline]]\nat = 1\nreset = true\n[[timeline]]\nat = 3\n",
       "flight.toml:13: timeline[2]: a step needs"},
      {"columns reversed", "[[terrain.tiles]]\nrow = 1\ncolumns = [5, 4]\narea_code = 61\n",
       "terrain.tiles[1].columns: expected [first, last]"},
      {"airport without runways", "[[airports]]\nident = \"QGLD\"\nrunways = []\n",
       "airports[1].runways: an airport needs"},
      {"polar of two points", "[user.polar]\npoints = [[80, 0.76], [125, 1.21]]\nstall_kmh = 65\n",
       "flight.toml:11: user.polar.points: expected an array of 3"},
      {"polar point of one number", "[user.polar]\npoints = [80, 125, 175]\nstall_kmh = 65\n",
       "flight.toml:11: user.polar.points[1]: expected an array of 2"},
      {"polar point not a number", "[user.polar]\npoints = [[80, 0.76], [125, \"x\"], [175, 2.75]]\nstall_kmh = 65\n",
       "user.polar.points[2]: expected a number"},
      {"polar airspeed too low", "[user.polar]\npoints = [[20, 0.76], [125, 1.21], [175, 2.75]]\nstall_kmh = 15\n",
       "user.polar.points[1]: expected a number from 30 to 400"},
      {"polar sink of zero", "[user.polar]\npoints = [[80, 0], [125, 1.21], [175, 2.75]]\nstall_kmh = 65\n",
       "user.polar.points[1]: expected a number from 0.1 to 20"},
      {"polar airspeeds repeated", "[user.polar]\npoints = [[80, 0.76], [80, 1.21], [175, 2.75]]\nstall_kmh = 65\n",
       "user.polar.points[2]: expected airspeeds that rise"},
      {"polar airspeeds falling", "[user.polar]\npoints = [[80, 0.76], [175, 2.75], [125, 1.21]]\nstall_kmh = 65\n",
       "user.polar.points[3]: expected airspeeds that rise"},
      {"polar without a stall", "[user.polar]\npoints = [[80, 0.76], [125, 1.21], [175, 2.75]]\n",
       "flight.toml:10: user.polar: missing key \"stall_kmh\""},
      {"polar without points", "[user.polar]\nstall_kmh = 65\n", "user.polar: missing key \"points\""},
      {"stall out of range", "[user.polar]\npoints = [[80, 0.76], [125, 1.21], [175, 2.75]]\nstall_kmh = 10\n",
       "flight.toml:12: user.polar.stall_kmh: expected a number from 20 to 300"},
      {"stall at the first point", "[user.polar]\npoints = [[80, 0.76], [125, 1.21], [175, 2.75]]\nstall_kmh = 80\n",
       "flight.toml:12: user.polar.stall_kmh: expected a speed below the first point's"},
      {"unknown polar key", "[user.polar]\npoint = 1\n", "flight.toml:11: user.polar.point: unknown key"},
      {"polar opening downward", "[user.polar]\npoints = [[80, 0.76], [125, 2.5], [175, 2.75]]\nstall_kmh = 65\n",
       "flight.toml:11: user.polar.points: the points do not make a polar: the curve does not open upward"},
      {"polar in a straight line", "[user.polar]\npoints = [[80, 1], [125, 2], [170, 3]]\nstall_kmh = 65\n",
       "user.polar.points: the points do not make a polar: the curve does not open upward"},
      {"polar dipping below zero", "[user.polar]\npoints = [[80, 5], [90, 0.1], [175, 20]]\nstall_kmh = 65\n",
       "user.polar.points: the points do not make a polar: its least sink, -5.5"},
      {"clouds for a glide", "[[timeline]]\npilot = \"glide\"\nclouds = [\"thermal_cloud\"]\n",
       "flight.toml:12: timeline[1].clouds: only a \"soar\" pilot takes this"},
      {"soaring option without a pilot", "[[timeline]]\nreset = true\nmac_cready = 2\n",
       "flight.toml:12: timeline[1].mac_cready: only a \"soar\" pilot takes this"},
      {"home time for thermals", "[[timeline]]\npilot = \"thermals\"\nhome_after = 60\n",
       "timeline[1].home_after: only a \"soar\" pilot"},
      {"safety height for station", "[[timeline]]\npilot = \"station\"\nbehind = \"tug\"\nsafety_height = 60\n",
       "timeline[1].safety_height: only a \"soar\" pilot"},
      {"cloud in a folder", "[[timeline]]\npilot = \"soar\"\nclouds = [\"thermal_cloud\", \"a/b\"]\n",
       "flight.toml:12: timeline[1].clouds: expected a model name of 1 to 62 characters"},
      {"cloud with a back-slash", "[[timeline]]\npilot = \"soar\"\nclouds = [\"a\\\\b\"]\n",
       "clouds: expected a model name"},
      {"cloud with a colon", "[[timeline]]\npilot = \"soar\"\nclouds = [\"c:cu\"]\n", "clouds: expected a model name"},
      {"cloud going up", "[[timeline]]\npilot = \"soar\"\nclouds = [\"..cu\"]\n", "clouds: expected a model name"},
      {"cloud without a name", "[[timeline]]\npilot = \"soar\"\nclouds = [\"\"]\n", "clouds: expected a model name"},
      {"cloud name too long",
       "[[timeline]]\npilot = \"soar\"\nclouds = "
       "[\"cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc\"]\n",
       "clouds: expected a model name"},
      {"cloud not a text", "[[timeline]]\npilot = \"soar\"\nclouds = [1]\n", "timeline[1].clouds: expected a text"},
      {"clouds not a list", "[[timeline]]\npilot = \"soar\"\nclouds = \"cu\"\n",
       "timeline[1].clouds: expected an array"},
      {"no clouds", "[[timeline]]\npilot = \"soar\"\nclouds = []\n",
       "flight.toml:12: timeline[1].clouds: expected at least one model name"},
      {"home before the start", "[[timeline]]\npilot = \"soar\"\nhome_after = -1\n",
       "flight.toml:12: timeline[1].home_after: expected a number from 0 to"},
      {"safety height too high", "[[timeline]]\npilot = \"soar\"\nsafety_height = 5001\n",
       "timeline[1].safety_height: expected a number from 0 to 5000"},
      {"climb expected too strong", "[[timeline]]\npilot = \"soar\"\nmac_cready = 10.5\n",
       "timeline[1].mac_cready: expected a number from 0 to 10"},
      {"climb expected in words", "[[timeline]]\npilot = \"soar\"\nmac_cready = \"strong\"\n",
       "timeline[1].mac_cready: expected a number from 0 to 10 or \"auto\""},
      {"time zone too far", "[world]\nutc_offset_hours = 15\n",
       "flight.toml:11: world.utc_offset_hours: expected a number from -12 to 14"},
      {"glide speed too low", "[[timeline]]\npilot = \"glide\"\nspeed_kt = 19\n",
       "flight.toml:12: timeline[1].speed_kt: expected a number from 20 to 200"},
      {"glide speed for soaring", "[[timeline]]\npilot = \"soar\"\nspeed_kt = 50\n",
       "flight.toml:12: timeline[1].speed_kt: only a \"glide\" pilot takes a speed"},
      {"thermals used in part", "[expect]\nthermals_used = 1.5\n",
       "flight.toml:11: expect.thermals_used: expected a whole number"},
      {"thermals used too many", "[expect]\nthermals_used = 101\n",
       "expect.thermals_used: expected a whole number from 0 to 100"},
      {"landed at field as a number", "[expect]\nlanded_at_field = 1\n",
       "flight.toml:11: expect.landed_at_field: expected true or false"},
      {"land code without thermals",
       "[terrain.land]\nseed = 1\nfirst_row = 0\nfirst_column = 0\nrows = 4\ncolumns = 4\nthermal_share = "
       "0.5\narea_codes = [62]\nposition_values = [40000]\n",
       "flight.toml:17: terrain.land.area_codes: 62 makes no thermal"},
      {"land value too low for a thermal",
       "[terrain.land]\nseed = 1\nfirst_row = 0\nfirst_column = 0\nrows = 4\ncolumns = 4\nthermal_share = "
       "0.5\narea_codes = [61]\nposition_values = [30380]\n",
       "flight.toml:18: terrain.land.position_values: a thermal forms only where the value is above 30380"},
      {"land share over one",
       "[terrain.land]\nseed = 1\nfirst_row = 0\nfirst_column = 0\nrows = 4\ncolumns = 4\n"
       "thermal_share = 1.5\narea_codes = [61]\nposition_values = [40000]\n",
       "terrain.land.thermal_share: expected a number from 0 to 1"},
      {"land without codes",
       "[terrain.land]\nseed = 1\nfirst_row = 0\nfirst_column = 0\nrows = 4\ncolumns = 4\nthermal_share = "
       "0.5\narea_codes = []\nposition_values = [40000]\n",
       "terrain.land.area_codes: expected 1 to 64 area codes"},
      {"land too large", "[terrain.land]\nseed = 1\nfirst_row = 0\nfirst_column = 0\nrows = 1001\n",
       "terrain.land.rows: expected a whole number from 1 to 1000"},
      {"land without a seed", "[terrain.land]\nrows = 4\n", "terrain.land: missing key \"seed\""},
      {"unknown land key",
       "[terrain.land]\nseed = 1\nfirst_row = 0\nfirst_column = 0\nrows = 4\ncolumns = 4\nthermal_share = "
       "0.5\narea_codes = [61]\nposition_values = [40000]\nhills = 3\n",
       "flight.toml:19: terrain.land.hills: unknown key"},
      {"task without turnpoints",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = []\nfinish = { "
       "name = \"A\", x = 0, y = 0, zone = \"ring\", radius_m = 500 }\n",
       "task.turnpoints: expected 1 to 10"},
      {"start sector", "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"sector\", radius_m = 500 }\n",
       "flight.toml:11: task.start.zone: expected \"line\" or \"cylinder\""},
      {"finish cylinder named a cylinder",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = [{ name = \"B\", "
       "x = 300, y = 0, zone = \"sector\", radius_m = 500 }]\nfinish = { name = \"A\", x = 0, y = 0, zone = "
       "\"cylinder\", radius_m = 500 }\n",
       "task.finish.zone: expected \"line\" or \"ring\""},
      {"turnpoint line",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = [{ name = \"B\", "
       "x = 300, y = 0, zone = \"line\", radius_m = 500 }]\nfinish = { name = \"A\", x = 0, y = 0, zone = \"ring\", "
       "radius_m = 500 }\n",
       "task.turnpoints[1].zone: expected \"cylinder\" or \"sector\""},
      {"zone radius too small",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = [{ name = \"B\", "
       "x = 300, y = 0, zone = \"cylinder\", radius_m = 5 }]\nfinish = { name = \"A\", x = 0, y = 0, zone = \"ring\", "
       "radius_m = 500 }\n",
       "task.turnpoints[1].radius_m: expected a number from 10 to 100000"},
      {"turnpoint on the start",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = [{ name = \"B\", "
       "x = 0, y = 0, zone = \"cylinder\", radius_m = 500 }]\nfinish = { name = \"A\", x = 0, y = 0, zone = \"ring\", "
       "radius_m = 500 }\n",
       "task.turnpoints[1]: lies on the point before it"},
      {"finish on the last turnpoint",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = [{ name = \"B\", "
       "x = 300, y = 0, zone = \"sector\", radius_m = 500 }]\nfinish = { name = \"A\", x = 300, y = 0, zone = "
       "\"ring\", radius_m = 500 }\n",
       "task.finish: lies on the last turnpoint"},
      {"turnpoint without a name",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = [{ name = \"\", "
       "x = 300, y = 0, zone = \"cylinder\", radius_m = 500 }]\nfinish = { name = \"A\", x = 0, y = 0, zone = "
       "\"ring\", radius_m = 500 }\n",
       "task.turnpoints[1].name: expected 1 to 32 characters"},
      {"radius in feet",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = [{ name = \"B\", "
       "x = 300, y = 0, zone = \"cylinder\", radius_ft = 500 }]\nfinish = { name = \"A\", x = 0, y = 0, zone = "
       "\"ring\", radius_m = 500 }\n",
       "task.turnpoints[1].radius_ft: unknown key"},
      {"task without a finish",
       "[task]\nstart = { name = \"A\", x = 0, y = 0, zone = \"line\", radius_m = 500 }\nturnpoints = [{ name = \"B\", "
       "x = 300, y = 0, zone = \"sector\", radius_m = 500 }]\n",
       "task: missing key \"finish\""},
      {"deviation for a glide", "[[timeline]]\npilot = \"glide\"\ndeviation_nm = 2\n",
       "timeline[1].deviation_nm: only a \"soar\" pilot takes this"},
      {"thermals replaced in part", "[expect]\nthermals_replaced = 2.5\n",
       "expect.thermals_replaced: expected a whole number"},
      {"grid outside the scenario's folder",
       "[terrain.land]\nfirst_row = 0\nfirst_column = 0\nposition_values = [40000]\ngrid = \"../land.txt\"\n",
       "flight.toml:14: terrain.land.grid: expected a relative path inside the scenario's folder"},
      {"grid with its size given",
       "[terrain.land]\nfirst_row = 0\nfirst_column = 0\nposition_values = [40000]\ngrid = \"land.txt\"\nrows = 3\n",
       "flight.toml:15: terrain.land.rows: a grid gives its own; leave this out"},
      {"grid that is not there",
       "[terrain.land]\nfirst_row = 0\nfirst_column = 0\nposition_values = [40000]\ngrid = \"none.txt\"\n",
       "none.txt: does not exist"},
      {"runway heading",
       "[[airports]]\nident = \"Q\"\n[[airports.runways]]\nkind = 1\n"
       "first = { heading = 400, x = 0, y = 0, altitude = 0 }\nsecond = { heading = 0, x = 0, y = 0, altitude = 0 }\n",
       "airports[1].runways[1].first.heading: expected a number from 0 to 360"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The '!' is a mark for this loop and is dropped before the text reaches the reader.
    const std::string text = c.text[0] == '!' ? std::string(c.text + 1) : kSmallest + c.text;
    const std::string error = ErrorOf(text);
    // Asked of every row on top of its own text, so a fault found in a grid file must still lead
    // back to the scenario that named it.
    EXPECT_NE(error.find("flight.toml"), std::string::npos) << c.what << ": " << error;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
  }
}

// The separator goes before each piece but the first: ("a", 3, ".") gives "a.a.a", and zero times
// gives an empty text.
std::string Repeated(const std::string& piece, int times, const std::string& between = "") {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i == 0 ? "" : between) + piece;
  return text;
}

// The reader descends once per level, whether of a dotted key, a table
// header, an array or an inline table: too deep is refused before it, at
// any depth, and what only looks like a level (in a quoted key part, a
// string, a comment or a value) does not count.
TEST_F(ScenarioFile, DepthIsBoundedWhereverItIs) {
  // A dotted key of that many parts: key(3) is a.a.a, which is three levels deep.
  const auto key = [](int parts) { return Repeated("a", parts, "."); };
  struct Case {
    std::string text;     // before the smallest scenario; a table header goes after it
    const char* refusal;  // "" when the depth is allowed
  };
  // Two limits of the same size with their own messages: this one for a single key or header that
  // is too long by itself, the next for levels that add up across a header, a key and the arrays
  // or inline tables in its value.
  const char* parts = "flight.toml:1: a key or table header of more than 32 parts";
  const char* deep = "flight.toml:1: keys, tables and arrays nested deeper than 32 levels";
  // Levels add up to 32 at most. In "x = { key(31) = 1 }" x is one and the key 31, just allowed;
  // "deep =" with 31 brackets is 1 + 31. Under a header of 20 parts a key of 12 fits, and one of
  // 11 leaves room for one array but not for two. The rows of 100,000 are far past any depth a
  // recursive reader could be trusted to return from, so the refusal has to come from a check that
  // does not recurse.
  const Case cases[] = {
      {key(32) + " = 1.5\n", ""},
      {key(33) + " = 1\n", parts},
      {key(100000) + " = 1\n", parts},
      {"\"" + key(100) + "\" = 1\n'" + key(100) + "' = 1\n", ""},
      {Repeated("\"a.b\"", 32, ".") + " = 1979-05-27T07:32:00.5\n", ""},
      {Repeated("'a.b'", 33, " . ") + " = 1\n", parts},
      {"x = { " + key(31) + " = 1 }\n", ""},
      {"x = { " + key(32) + " = 1 }\n", deep},
      {"x = { y = { " + key(30) + " = 1 }, z = 2 }\n", ""},
      {"x = { y = { " + key(31) + " = 1 } }\n", deep},
      {"deep = " + std::string(31, '[') + std::string(31, ']') + "\n", ""},
      {"deep = " + std::string(32, '[') + std::string(32, ']') + "\n", deep},
      {"deep = " + std::string(100000, '[') + std::string(100000, ']') + "\n", deep},
      {"deep = " + std::string(100000, '{'), deep},
      {std::string(100000, '{'), deep},
      {"[" + key(32) + "]\n", ""},
      {"[" + key(33) + "]\n", "flight.toml:10: a key or table header of more than 32 parts"},
      {"[[" + key(100000) + "]]\n", "flight.toml:10: a key or table header of more than 32 parts"},
      {"[" + key(20) + "]\n" + key(12) + " = 1\n" + key(11) + " = [1]\n", ""},
      {"[" + key(20) + "]\n" + key(13) + " = 1\n", "flight.toml:11: keys, tables and arrays nested deeper than 32"},
      {"[" + key(20) + "]\n" + key(11) + " = [[1]]\n", "flight.toml:11: keys, tables and arrays nested deeper than 32"},
      {"text = \"" + std::string(100, '[') + key(40) + "\"\n", ""},
      {"text = '''\n" + std::string(100, '{') + "\n'''\n", ""},
      {"text = \"\\\"" + std::string(100, '[') + "\"\n", ""},
      {"# " + std::string(100, '[') + key(40) + "\n", ""},
  };
  for (const Case& c : cases) {
    const bool header = c.text.size() > 1 && c.text[0] == '[' && c.text[1] != '.';
    const std::string error = ErrorOf(header ? kSmallest + c.text : c.text + kSmallest);
    if (*c.refusal == '\0') {
      // An allowed row may still be refused for another reason, such as an unknown key, so this
      // asks only that neither depth message appears.
      EXPECT_EQ(error.find("deeper than"), std::string::npos) << c.text.substr(0, 80) << ": " << error;
      EXPECT_EQ(error.find("parts"), std::string::npos) << c.text.substr(0, 80) << ": " << error;
    } else {
      // Texts of up to 200,000 characters are cut before they are printed, so that a failure stays
      // readable.
      EXPECT_NE(error.find(c.refusal), std::string::npos) << c.text.substr(0, 80) << ": " << error.substr(0, 200);
    }
  }
}

// Headers each one part deeper than the one before: refused where the 33rd is.
TEST_F(ScenarioFile, RisingHeadersAreRefusedAtTheFirstTooDeep) {
  std::string text = kSmallest;
  for (int parts = 1; parts < 3000; ++parts) text += "[[" + Repeated("q", parts, ".") + "]]\n";
  const std::string error = ErrorOf(text);
  EXPECT_NE(error.find("flight.toml:42: a key or table header of more than 32 parts"), std::string::npos)
      << error.substr(0, 200);
}

// A TOML file is UTF-8; the TOML reader reads past its buffer when it meets
// a byte that is not UTF-8 in a literal string, so every such byte is
// refused, with its line, before the reader sees the text.
TEST_F(ScenarioFile, TextThatIsNotUtf8IsRefusedWithItsLine) {
  // The bytes are written as escapes, so this source file stays plain ASCII whatever the row
  // holds.
  struct Case {
    const char* what;
    // Holds its own quotes, as the kind of string matters: the rows cover basic, literal and
    // multi-line literal ones.
    std::string value;  // of a key on the line after the smallest scenario's
    bool refused;
  };
  // The rows stand at the edges of the encoding. F4 8F BF BF is U+10FFFF, the last code point, and
  // F4 90 80 80 would be the one after it. C0 AF and E0 80 AF are longer spellings of '/', and ED
  // A0 80 would be the surrogate U+D800. A check of lead and continuation bytes alone would let
  // these through.
  const Case cases[] = {
      {"two-, three- and four-byte characters", "'\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e'", false},
      {"the last code point", "'\xf4\x8f\xbf\xbf'", false},
      {"a stray byte in a literal string", "'\xff'", true},
      {"a stray byte in a multi-line literal string", "'''\xff'''", true},
      {"a continuation byte alone", "\"\x80\"", true},
      {"an overlong form", "'\xc0\xaf'", true},
      {"an overlong three-byte form", "'\xe0\x80\xaf'", true},
      {"a surrogate", "'\xed\xa0\x80'", true},
      {"beyond U+10FFFF", "'\xf4\x90\x80\x80'", true},
      {"a sequence cut short by the end", "'\xe2\x82", true},
  };
  const long line = std::count(kSmallest.begin(), kSmallest.end(), '\n') + 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // No line end is added after the value, so the row that is cut short really ends the text in
    // the middle of a character.
    const std::string error = ErrorOf(kSmallest + "[more]\nx = " + c.value);
    if (c.refused) {
      EXPECT_NE(error.find(":" + std::to_string(line) + ": a byte that is not UTF-8 text"), std::string::npos) << error;
    } else {
      // The [more] table is not part of a scenario, so an accepted text may still be refused for
      // that; just the complaint about UTF-8 must be absent.
      EXPECT_EQ(error.find("UTF-8"), std::string::npos) << error;
    }
  }
}

// Shapes on which the TOML reader slows down out of proportion are refused
// at the line where they pass their bound.
TEST_F(ScenarioFile, ShapesTheReaderIsSlowOnAreBounded) {
  // Most rows come in pairs, one at the bound and one just past it, so a limit that moves by one
  // in either direction shows.
  struct Case {
    const char* what;
    std::string text;     // after the smallest scenario and a header
    const char* refusal;  // "" when within the bound
  };
  const std::string kMore = "[more]\n";
  // The length already used by the text in front, so that the rows for a long scenario can reach
  // 256 KiB exactly and then pass it by one byte.
  const std::size_t kBytes = 256 * 1024, before = kSmallest.size() + kMore.size();
  // An array on a single line, short enough at 1,001 items to stay clear of the bound on line
  // length.
  const auto items = [](int n) { return "x = [" + Repeated("1", n, ", ") + "]\n"; };
  // Numbered keys k0, k1 and so on, as a repeated key would be an error of its own in the inline
  // table.
  const auto entries = [](int n) {
    std::string text = "x = {";
    for (int i = 0; i < n; ++i) text += (i == 0 ? " k" : ", k") + std::to_string(i) + " = 1";
    return text + " }\n";
  };
  // One key to a line, so the line named in the message tells which key passed the bound.
  const auto keys = [](int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "k" + std::to_string(i) + " = 1\n";
    return text;
  };
  const Case cases[] = {
      {"headers", Repeated("[[q]]\n", 999), "flight.toml:1009: more than 1,000 table headers"},
      {"headers at the bound", Repeated("[[q]]\n", 998), ""},
      {"keys", keys(4991), "flight.toml:5001: more than 5,000 names in keys and table headers"},
      {"keys at the bound", keys(4990), ""},
      {"dotted keys", Repeated("a.b.c.d = 1\n", 1248), "flight.toml:1258: more than 5,000 names"},
      {"keys in inline tables", Repeated("k = { a = 1, b = 2 }\n", 1664), "flight.toml:1674: more than 5,000 names"},
      {"values", Repeated("x = [" + Repeated("1", 98, ", ") + "]\n", 101),
       "flight.toml:111: more than 10,000 arrays, inline tables and array items"},
      {"values at the bound", Repeated("x = [" + Repeated("1", 98, ", ") + "]\n", 100), ""},
      {"array items", items(1001), "flight.toml:11: an array of more than 1,000 items"},
      {"array items at the bound", items(1000) + "y = [" + Repeated("[1, 2], ", 1000) + "]\n", ""},
      {"inline table items", entries(101), "flight.toml:11: an inline table of more than 100 items"},
      {"inline table items at the bound", entries(100), ""},
      {"a long line", "x = \"" + std::string(64 * 1024, 'a') + "\"\n", "flight.toml:11: a line longer than 65,536"},
      {"a long line at the bound", "x = \"" + std::string(64 * 1024 - 6, 'a') + "\"\n", ""},
      {"a long key", std::string(1 << 20, 'k') + " = 1\n", "flight.toml:11: a line longer than 65,536"},
      {"a long line in a text", "x = '''\n\n" + std::string(1 << 20, 'a') + "'''\n", "flight.toml:13: a line longer"},
      {"a long comment", "# " + std::string(1 << 20, 'a') + "\n", "flight.toml:11: a line longer"},
      {"a long scenario", std::string(kBytes - before + 1, '\n'), "a scenario longer than 256 KiB"},
      {"a long scenario at the bound", std::string(kBytes - before, '\n'), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = ErrorOf(kSmallest + kMore + c.text);
    if (*c.refusal == '\0') {
      // These two phrases cover the refusals in the rows above. Another error is let pass, since
      // [more] is not a table a scenario has.
      EXPECT_EQ(error.find("more than"), std::string::npos) << error.substr(0, 200);
      EXPECT_EQ(error.find("longer than"), std::string::npos) << error.substr(0, 200);
    } else {
      // The rows with a line of 1 MiB are longer than a whole scenario may be as well; they must
      // be refused for the line, with its number.
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error.substr(0, 200);
    }
  }
}

// Damaged copies of the shipped scenario either read or are refused with a
// scenario error; nothing else may leave the reader.
TEST_F(ScenarioFile, DamagedScenariosNeverEscapeTheReader) {
  // Read as bytes, with no line-end translation, so the edits work on exactly what the file holds.
  std::ifstream in(std::filesystem::path(GLIDING_SOURCE_DIR) / "scenarios/default.toml", std::ios::binary);
  std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Its host folder, here, so that the damage reaches every table.
  const std::size_t folder = original.find("\"../addon\"");
  ASSERT_NE(folder, std::string::npos);
  // Ten characters are replaced, the quotes included. The text is read as if it lay in the scratch
  // folder, where "../addon" would lead elsewhere, and a refusal of the folder would hide the
  // tables after it.
  original.replace(folder, 10, "\"host\"");
  // The undamaged text must read. Otherwise each round could be refused for the same fault and the
  // test would show nothing.
  ASSERT_NO_THROW(ReadScenarioText(original, File()));
  // Mostly characters with a meaning in TOML, which change the structure more often than letters
  // would.
  const char alphabet[] = "[]{}=\"'#.,\n \\0-+e:x";
  // A fixed start, so a round that fails comes back with the same number when the same build runs
  // again.
  std::uint32_t state = 12345;
  const auto next = [&state](std::size_t n) {
    // Wraps at 32 bits, which is well defined for an unsigned type and is part of the generator.
    state = state * 1664525u + 1013904223u;
    // Drops the low 8 bits, which repeat after short periods in a generator of this kind. The
    // result is from 0 to n - 1, and n must not be 0.
    return static_cast<std::size_t>((state >> 8) % n);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text = original;
    const std::size_t edits = 1 + next(4);
    // Checks for an empty text before each edit, as erasing may leave nothing and next() cannot
    // pick a place in it.
    for (std::size_t e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = next(text.size());
      switch (next(3)) {
        case 0:
          // The 1 taken off leaves out the terminating zero of the array.
          text[at] = alphabet[next(sizeof alphabet - 1)];
          break;
        case 1:
          // Removes 1 to 8 characters; near the end erase stops at the last one.
          text.erase(at, 1 + next(8));
          break;
        default:
          // Copies 1 to 16 characters from elsewhere in the text, which makes repeated keys,
          // headers and brackets that single characters seldom would.
          text.insert(at, text.substr(next(text.size()), 1 + next(16)));
      }
    }
    // Reading without an error and a ScenarioError are both fine; the last handler is the check,
    // and takes in what the TOML or standard library may throw.
    try {
      ReadScenarioText(text, File());
    } catch (const ScenarioError&) {
    } catch (...) {
      // Prints the damaged text, which is enough to repeat the fault alone, and stops at the first
      // one to keep the output short.
      ADD_FAILURE() << "round " << round << " let another exception out:\n" << text;
      return;
    }
  }
}

// Only a regular file is read: a FIFO would block, a device never end.
TEST_F(ScenarioFile, OnlyARegularFileIsRead) {
  const std::filesystem::path fifo = scratch_.Path() / "pipe.toml";
  // Nothing ever writes to this FIFO, so a plain open for reading would wait for ever and hang the
  // test; the kind of file has to be found out first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::filesystem::path file;
    const char* problem;
  };
  // The four rows give each kind its own words: a path with nothing there, a folder, a FIFO and a
  // device. The last is outside the scratch folder and would supply bytes without end.
  const Case cases[] = {
      {scratch_.Path() / "none.toml", "none.toml: does not exist"},
      {scratch_.Path() / "host", "host: is a folder"},
      {fifo, "pipe.toml: is a FIFO"},
      {"/dev/zero", "/dev/zero: is a device"},
  };
  for (const Case& c : cases) {
    try {
      // ReadScenario is used here and not the text form, since it is the one that opens the path.
      ReadScenario(c.file);
      // Reached when the read returned without an error, which for these paths is a failure in
      // itself.
      ADD_FAILURE() << "read " << c.file;
    } catch (const ScenarioError& e) {
      EXPECT_NE(std::string(e.what()).find(c.problem), std::string::npos) << e.what();
    }
  }
}

}  // namespace
