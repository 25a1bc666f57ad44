// Settings from the command line: each key checked as the scenario reader
// checks it, and each plug-in setting read back from the host folder's copy
// by the plug-ins' own readers.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "frame/records.h"
#include "host/files/streams.h"
#include "nimbra/settings_document.h"
#include "tests/simhost/simhost_process.h"
#include "tests/support/host_fixture.h"
#include "tools/simhost/flight/host_folder.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/settings/keys.h"
#include "tools/simhost/settings/setting.h"
#include "tools/simhost/settings/thermal_file.h"
#include "tools/simhost/settings/weather_file.h"

namespace {

namespace fs = std::filesystem;
using simhost::scenario::Scenario;
using simhost::scenario::Setting;
using simhost::settings::Key;
using simhost::settings::Keys;
using simhost::settings::ParseSetting;
using simhost::settings::SettingError;
using simhost::settings::ValueKind;
using testing_support::Slurp;

// The error's text, or "" when the setting is taken.
std::string RefusalOf(const std::string& text) {
  // Only SettingError is turned into text; an exception of another type leaves this function and
  // fails the test. The Setting that ParseSetting returns is dropped, so a caller who wants the
  // value parses again.
  try {
    ParseSetting(text);
  } catch (const SettingError& e) {
    return e.what();
  }
  return "";
}

// `message` is the exception's own text. The program prints it with "simhost: " in front and a
// newline after, which the command-line tests check.
struct Refusal {
  const char* given;
  const char* message;
};

// A setting that cannot be taken says which and why; nothing of it is applied.
TEST(Settings, AMistakeIsRefusedNamingTheSetting) {
  // Text that is no number gets the bare "expected a number", while a number outside the range
  // gets the range. So nan counts as a number that is out of range, and 99999999999999999999, too
  // large even for 64 bits, is answered with the range and not as unreadable text. A fraction for
  // a whole-number key is told only that a whole number is wanted.
  const Refusal cases[] = {
      {"thermara.lift", "--set thermara.lift: expected KEY=VALUE"},
      {"", "--set : expected KEY=VALUE"},
      {"thermara.lift=", "--set thermara.lift=: expected a number"},
      {"thermara.lift=0.2ft", "--set thermara.lift=0.2ft: expected a number"},
      {"thermara.lift= 0.2", "--set thermara.lift= 0.2: expected a number"},
      {"thermara.lift=-0.1", "--set thermara.lift=-0.1: expected a number from 0 to 10"},
      {"thermara.lift=nan", "--set thermara.lift=nan: expected a number from 0 to 10"},
      {"thermara.reference_temperature=0", "--set thermara.reference_temperature=0: expected a number from 1 to 200"},
      {"thermara.ceiling_base=5330.5", "--set thermara.ceiling_base=5330.5: expected a whole number"},
      {"nimbra.PARAMS:TIME_HOUR=24", "--set nimbra.PARAMS:TIME_HOUR=24: expected a whole number from 0 to 23"},
      {"flight.jitter_seed=99999999999999999999",
       "--set flight.jitter_seed=99999999999999999999: expected a whole number from 0 to 4294967295"},
      {"thermara.markers=../cloud",
       "--set thermara.markers=../cloud: a name with '/', '\\', ':', '\"', \"..\" or a "
       "control character"},
  };
  for (const Refusal& c : cases) {
    EXPECT_EQ(RefusalOf(c.given), c.message) << c.given;
  }
  // 63 characters is one past the limit: with its terminator, a name of 62 just fills the 63-byte
  // buffer that ReadThermalItems reads into.
  EXPECT_EQ(RefusalOf("thermara.markers=" + std::string(63, 'm')),
            "--set thermara.markers=" + std::string(63, 'm') + ": a name longer than 62 characters");
  // Up to 100 names, the last allowed count included.
  std::string names;
  // Builds " m0 m1 ... m99", each name with a space before it, so substr(1) below gives the list
  // as it is written back. None of these has a model file: parsing sees no host folder, and that
  // check comes when the folder is prepared.
  for (int i = 0; i < 100; ++i) names += " m" + std::to_string(i);
  EXPECT_EQ(ParseSetting("thermara.markers=" + names).value, names.substr(1));
  EXPECT_EQ(RefusalOf("thermara.markers=" + names + " m100"),
            "--set thermara.markers=" + names + " m100: more than 100 names");
  // Case matters, as in the scenario file and nimbra's key paths.
  for (const char* unknown : {"thermara.lifts=0.3", "Thermara.lift=0.3", "nimbra.PARAMS:WEATHER:surface_temp=70",
                              "nimbra.TIME_HOUR=10", "=3"}) {
    // "=3" has an equals sign, so it is split into an empty key and a value, and is refused as an
    // unknown key and not as a missing KEY=VALUE.
    const std::string refusal = RefusalOf(unknown);
    EXPECT_EQ(refusal,
              "--set " + std::string(unknown) + ": unknown key; the keys are " + simhost::settings::KnownKeys())
        << unknown;
    // The comparison above would hold for any list KnownKeys() returned, even an empty one. These
    // two searches pin some of its content: the two duration keys side by side, and a nimbra key
    // further on.
    EXPECT_NE(refusal.find("flight.minutes, flight.seconds,"), std::string::npos);
    EXPECT_NE(refusal.find(", nimbra.PARAMS:WEATHER:WIND_FLUCTUATES"), std::string::npos);
  }
}

// A number is kept as its value printed anew and not as typed, so "0.30" and "3e-1" both become
// "0.3" and "+06000" becomes "6000". Marker lists lose their extra spaces. An empty list is a
// value of its own, no markers, whereas an empty number is refused.
TEST(Settings, AValueIsWrittenInItsShortestExactForm) {
  const std::tuple<const char*, const char*> cases[] = {
      {"thermara.lift=0.30", "0.3"},
      {"thermara.lift=+.25", "0.25"},
      {"thermara.lift=3e-1", "0.3"},
      {"thermara.ceiling_base=+06000", "6000"},
      {"nimbra.PARAMS:WEATHER:SURFACE_TEMP=-5", "-5"},
      {"thermara.markers=  thermal_ring   thermal_cloud ", "thermal_ring thermal_cloud"},
      {"thermara.markers=", ""},
  };
  for (const auto& [given, written] : cases) EXPECT_EQ(ParseSetting(given).value, written) << given;
  EXPECT_EQ(ParseSetting("nimbra.PARAMS:TIME_HOUR=9").key, "nimbra.PARAMS:TIME_HOUR");
}

// --- Scenario keys: the same checks and the same field as the scenario file.

class ScenarioKeys : public ::testing::Test {
 protected:
  // Text() names the folder "host", so it is made here, next to the s.toml path that Read()
  // passes, before a test reads its first scenario.
  ScenarioKeys() { fs::create_directories(scratch_.Path() / "host"); }

  // The smallest scenario, with `key = value` in its table.
  std::string Text(const std::string& key = "", const std::string& value = "") const {
    // Each table is gathered in its own string so that the line under test lands in the table its
    // key names: Text("flight.seconds", "30") puts "seconds = 30" under [flight].
    std::string flight = "[flight]\n", world = "[world]\n";
    std::string user = "[user]\ntitle = \"G\"\nsize = 0.2\n";
    // TOML does not allow a key twice in one table, so the filler value of 600 is left out for the
    // one being set.
    for (const char* own : {"x", "y", "altitude"}) {
      if (key != std::string("user.") + own) user += std::string(own) + " = 600\n";
    }
    // With the default empty key, find gives npos and npos + 1 wraps to 0, so substr is still
    // valid. The line built is then " = ", and it goes nowhere because none of the prefixes below
    // match.
    const std::size_t dot = key.find('.');
    const std::string line = key.substr(dot + 1) + " = " + value + "\n";
    if (key.starts_with("flight.")) flight += line;
    if (key.starts_with("world.")) world += line;
    if (key.starts_with("user.")) user += line;
    // A soaring step that takes its MacCready from its climbs, for pilot.mac_cready to fix.
    std::string timeline = "[[timeline]]\nat = 1\npilot = \"soar\"\nmac_cready = \"auto\"\n";
    // A [pilot] header after the [[timeline]] entry opens a table at the top level, so the
    // timeline step keeps its own mac_cready = "auto".
    if (key.starts_with("pilot.")) timeline += "[pilot]\n" + line;
    // The keys without a table come first, since TOML would count them as part of whichever table
    // was opened before them.
    return "name = \"s\"\nfolder = \"host\"\nplugins = []\n" + flight + world + user + timeline;
  }
  Scenario Read(const std::string& text) const {
    // The text is read from memory; nothing here writes s.toml, and only its path is handed over.
    return simhost::scenario::ReadScenarioText(text, scratch_.Path() / "s.toml");
  }
  // What the reader says after the key, or "" when it reads.
  std::string ReaderRefusal(const std::string& key, const std::string& value) const {
    // The reader's message is cut after "key: ", so "flight.seconds: expected a number" would
    // leave "expected a number". That is the part the command line's refusal can be compared with,
    // as the two begin differently.
    try {
      Read(Text(key, value));
    } catch (const simhost::scenario::ScenarioError& e) {
      const std::string text = e.what();
      return text.substr(text.find(key + ": ") + key.size() + 2);
    }
    return "";
  }

  testing_support::ScratchFolder scratch_;
};

// The scenario fields that settings may change, as one tuple to compare with ==. A new scenario
// key needs its field added here, or the test below cannot see whether it was set. The at(0) calls
// rely on the one timeline step that Text() writes. macCreadyAuto is compared too, because a fixed
// MacCready has to leave the same mode behind as the file does.
auto Fields(const Scenario& s) {
  return std::tuple(s.durationSeconds, s.frameRate, s.frameJitter, s.jitterSeed, s.calendarSeconds, s.anchor.latitude,
                    s.anchor.longitude, s.user.position.x, s.user.position.y, s.user.position.altitude,
                    s.user.headingRadians, s.user.speedKnots, s.timeline.at(0).soaring.macCreadyKnots,
                    s.timeline.at(0).soaring.macCreadyAuto);
}

// to_chars without a precision writes the fewest digits that read back as the same double. It adds
// no terminator, so the string is built up to the returned end. Such a text has at most 24
// characters, well within the 32.
std::string Shortest(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// At and past each end of its range, a key is taken or refused as the
// scenario file's is, in the same words; a value taken sets the field the
// file's would.
TEST_F(ScenarioKeys, AreCheckedAndSetAsTheScenarioFileDoes) {
  int keys = 0;
  for (const Key& key : Keys()) {
    // A key without intoScenario is a plug-in's own and has no counterpart in the scenario file;
    // HostFolderCopy covers those.
    if (key.intoScenario == nullptr) continue;
    ++keys;
    const std::string name(key.name);
    // The step past each end is 1 for whole numbers, so that the value stays whole and fails on
    // range alone, and a thousandth of the width for others. For 1 to 1000 it is 0.999, which
    // tries 0.001 and 1000.999.
    const double margin = key.kind == ValueKind::kWhole ? 1.0 : 1e-3 * (key.high - key.low);
    // The last value is one away from the ends, rounded down so that whole-number keys can take
    // it: for 1 to 1000, floor(1001 / 3) is 333.
    std::vector<std::string> values = {Shortest(key.low), Shortest(key.high), Shortest(key.low - margin),
                                       Shortest(key.high + margin), Shortest(std::floor((key.low + key.high) / 3.0))};
    if (key.kind == ValueKind::kWhole) values.push_back("1.5");
    for (const std::string& value : values) {
      // Drops "--set key=value: " from the refusal. The first colon followed by a space ends that
      // prefix, as neither these keys nor the values tried contain one.
      std::string mine = RefusalOf(name + "=" + value);
      if (!mine.empty()) mine = mine.substr(mine.find(": ") + 2);
      EXPECT_EQ(mine, ReaderRefusal(name, value)) << name << " = " << value;
      // Both sides refused it in the same words, so there is no field to compare.
      if (!mine.empty()) continue;
      // Starts from the scenario without the key and applies the setting, while the other side
      // reads the same scenario with the key in its text. Any difference between the two is the
      // setting's doing.
      Scenario set = Read(Text());
      const Setting setting = ParseSetting(name + "=" + value);
      simhost::settings::ApplySettings({&setting, 1}, set);
      EXPECT_EQ(Fields(set), Fields(Read(Text(name, value)))) << name << " = " << value;
      ASSERT_EQ(set.settings.size(), 1u);
      EXPECT_EQ(set.settings[0].key, name);
    }
  }
  // Without a lower bound the test would pass having checked nothing, should the keys lose their
  // intoScenario.
  EXPECT_GE(keys, 13);
}

TEST_F(ScenarioKeys, ApplyInTheOrderGivenAndAreListedForTheSummary) {
  Scenario s = Read(Text());
  // Seconds and minutes both write durationSeconds, so the order shows: 100 s first, then 3 x 60 =
  // 180 s. All three settings stay in the list, the overridden one and the plug-in's included, at
  // the places they were given.
  const std::vector<Setting> settings = {ParseSetting("flight.seconds=100"), ParseSetting("thermara.lift=0.2"),
                                         ParseSetting("flight.minutes=3")};
  simhost::settings::ApplySettings(settings, s);
  EXPECT_EQ(s.durationSeconds, 180.0) << "the later of two settings of the duration";
  ASSERT_EQ(s.settings.size(), 3u);
  EXPECT_EQ(s.settings[1].key, "thermara.lift");
  EXPECT_EQ(s.settings[1].value, "0.2");
  EXPECT_EQ(s.settings[2].key, "flight.minutes");
}

// --- Plug-in settings: written into the copy, read back as the plug-ins read.

// A value for every plug-in key that differs from the shipped one.
const std::tuple<const char*, const char*> kFileSettings[] = {
    {"thermara.lift", "0.3"},
    {"thermara.reference_temperature", "68.5"},
    {"thermara.ceiling_base", "6100"},
    {"thermara.radius", "1.25"},
    {"thermara.markers", "thermal_ring"},
    {"nimbra.PARAMS:TIME_HOUR", "10"},
    {"nimbra.PARAMS:METEO_TIMER_SEC", "300.5"},
    {"nimbra.PARAMS:WEATHER:VISIBILITY", "20"},
    {"nimbra.PARAMS:WEATHER:ALTIMETER", "30.1"},
    {"nimbra.PARAMS:WEATHER:SURFACE_TEMP", "80"},
    {"nimbra.PARAMS:WEATHER:DEW_POINT_TEMP", "50"},
    {"nimbra.PARAMS:WEATHER:LAYER_ACTIVE", "0"},
    {"nimbra.PARAMS:WEATHER:LAYER_TYPE", "3"},
    {"nimbra.PARAMS:WEATHER:LAYER_ALT", "9000"},
    {"nimbra.PARAMS:WEATHER:LAYER_HEIGHT", "1500"},
    {"nimbra.PARAMS:WEATHER:WIND_FLUCTUATES", "0"},
};

// Thermara.txt's items as thermara reads them: two doubles, an int, a float,
// the count and that many names.
struct ThermalItems {
  double lift = 0.0, reference = 0.0;
  std::int32_t ceiling = 0;
  float radius = 0.0f;
  std::vector<std::string> names;
};

// The items have no names in the file, only an order, so these calls must keep the order and types
// of the plug-in's own reads. The checks are EXPECT because gtest's ASSERT needs a function that
// returns void.
ThermalItems ReadThermalItems(const std::string& text) {
  host::files::StreamTable streams;
  frame::StreamRecord stream{"Thermara.txt", "rt"};
  streams.OpenText(&stream, text);
  ThermalItems items;
  EXPECT_TRUE(streams.ReadDouble(&stream, &items.lift));
  EXPECT_TRUE(streams.ReadDouble(&stream, &items.reference));
  EXPECT_TRUE(streams.ReadInt(&stream, &items.ceiling));
  EXPECT_TRUE(streams.ReadFloat(&stream, &items.radius));
  std::int32_t count = 0;
  EXPECT_TRUE(streams.ReadInt(&stream, &count));
  for (std::int32_t i = 0; i < count; ++i) {
    // Room for a name of 62 characters and its terminator, the longest that a markers setting may
    // hold.
    char name[63] = {};
    EXPECT_TRUE(streams.ReadText(&stream, name, sizeof name));
    items.names.emplace_back(name);
  }
  streams.Close(&stream);
  return items;
}

// The fallback of -12345 is a value no row of kFileSettings uses, so a reader that fell back to it
// could not pass for one that found the setting. Whole numbers are read as integers and returned
// as double, which holds each 32-bit value exactly, so the caller can compare both kinds with
// std::stod.
double WeatherValue(const fs::path& file, std::string_view path, ValueKind kind) {
  nimbra::SettingsDocument document;
  document.Load(file.string());
  if (kind == ValueKind::kWhole) {
    std::int32_t value = -12345;
    EXPECT_TRUE(document.GetInteger(path, value, -12345)) << path;
    return value;
  }
  double value = -12345.0;
  EXPECT_TRUE(document.GetReal(path, value, -12345.0)) << path;
  return value;
}

class HostFolderCopy : public ::testing::Test {
 protected:
  // The shipped host folder, flown with `settings` and the scenario's own files.
  fs::path Prepare(const std::vector<Setting>& settings, std::vector<std::pair<fs::path, std::string>> files = {},
                   const fs::path& hostFolder = SIMHOST_SESSION_DIR) const {
    Scenario s;
    s.hostFolder = hostFolder;
    s.hostFiles = std::move(files);
    // ApplySettings records the settings in the scenario, and PrepareHostFolder then writes them
    // into the copy. It is given only the scenario and the target, so settings applied afterwards
    // would miss the files.
    simhost::settings::ApplySettings(settings, s);
    // Each call gets a folder of its own, copy1, copy2 and so on, so a test can prepare several
    // without one leaving files in another. The counter is mutable because Prepare is const.
    const fs::path copy = scratch_.Path() / ("copy" + std::to_string(++copies_));
    simhost::flight::PrepareHostFolder(s, copy);
    return copy;
  }
  testing_support::ScratchFolder scratch_;
  mutable int copies_ = 0;
};

// The manual's table and the keys simhost knows are the same, and every one
// of them reaches its plug-in: a flight's copy holds the value, read back by
// the host's stream services (thermara) or nimbra's own reader.
TEST_F(HostFolderCopy, EverySettingTheManualListsIsReadBackFromTheCopy) {
  std::set<std::string> manual;
  const std::string tuning = Slurp(fs::path(GLIDING_SOURCE_DIR) / "docs" / "tuning.md");
  // Matches a table row whose first cell is one name in backquotes. The match takes the newline
  // before the row but not the one after, which leaves that for the next row. Names may hold
  // letters, underscores, dots and colons; a key with a digit would need a wider pattern.
  const std::regex row("\\n\\| `([A-Za-z_.:]+)` \\|");
  // The iterator points into `tuning`, so that string has to be a named one that outlives the
  // loop.
  for (std::sregex_iterator m(tuning.begin(), tuning.end(), row), end; m != end; ++m) manual.insert((*m)[1]);
  std::set<std::string> known;
  for (const Key& key : Keys()) known.insert(std::string(key.name));
  EXPECT_EQ(manual, known) << "docs/tuning.md's table and simhost's keys differ";

  std::vector<Setting> settings;
  std::set<std::string> covered;
  for (const auto& [key, value] : kFileSettings) {
    settings.push_back(ParseSetting(std::string(key) + "=" + value));
    covered.insert(key);
  }
  // A new plug-in key fails here until it has a row in kFileSettings, so it cannot go without
  // being read back.
  for (const Key& key : Keys()) {
    if (key.intoScenario == nullptr) {
      EXPECT_TRUE(covered.contains(std::string(key.name))) << key.name << ": no row";
    }
  }
  const fs::path copy = Prepare(settings);
  const ThermalItems thermal = ReadThermalItems(Slurp(copy / "modules/pc/Thermara.txt"));
  // Exact comparison is meant: the text 0.3 should read as the same double as the literal, and
  // 1.25 has an exact float form.
  EXPECT_EQ(thermal.lift, 0.3);
  EXPECT_EQ(thermal.reference, 68.5);
  EXPECT_EQ(thermal.ceiling, 6100);
  EXPECT_EQ(thermal.radius, 1.25f);
  EXPECT_EQ(thermal.names, std::vector<std::string>{"thermal_ring"});
  for (const auto& [name, value] : kFileSettings) {
    // FindKey's pointer is used unchecked because ParseSetting has already taken each of these
    // names above, and it throws for an unknown key.
    const Key& key = *simhost::settings::FindKey(name);
    // The thermara keys have no weather path; their values were compared item by item above.
    if (key.weatherPath.empty()) continue;
    EXPECT_EQ(WeatherValue(copy / "modules/pc/Nimbra.xml", key.weatherPath, key.kind), std::stod(value)) << name;
  }
  // The shipped folder the copy came from is as it was.
  EXPECT_EQ(Slurp(fs::path(SIMHOST_SESSION_DIR) / "modules/pc/Thermara.txt"), simhost::settings::kShippedThermalText);
}

TEST_F(HostFolderCopy, TheFileItemsNotSetStayAsTheScenarioGaveThem) {
  const fs::path copy =
      Prepare({ParseSetting("thermara.radius=2"), ParseSetting("nimbra.PARAMS:WEATHER:LAYER_ALT=8000")},
              {{"modules/pc/Thermara.txt", "0.2 80 6000 0.75 1 \"thermal ring\" kept"},
               {"modules/pc/Nimbra.xml",
                "<PARAMS><TIME_HOUR>9</TIME_HOUR><WEATHER><LAYER_ALT>1</LAYER_ALT>"
                "</WEATHER></PARAMS>"}});
  // Setting the fourth item rewrites the file with one item to a line. The quoted name with a
  // space stays one item, quotes included, and the word after the counted names is carried over.
  EXPECT_EQ(Slurp(copy / "modules/pc/Thermara.txt"), "0.2\n80\n6000\n2\n1\n\"thermal ring\"\nkept\n");
  // Here the text around the changed value is left alone, so the elements are not laid out anew.
  EXPECT_EQ(Slurp(copy / "modules/pc/Nimbra.xml"),
            "<PARAMS><TIME_HOUR>9</TIME_HOUR><WEATHER><LAYER_ALT>8000</LAYER_ALT></WEATHER></PARAMS>");
  // Only the file a setting is for is rewritten.
  const fs::path weatherOnly = Prepare({ParseSetting("nimbra.PARAMS:TIME_HOUR=8")});
  EXPECT_EQ(Slurp(weatherOnly / "modules/pc/Thermara.txt"), simhost::settings::kShippedThermalText);
}

// The plug-ins find a file whatever the case of its path, so the settings
// go into the one they open; a file the folder lacks is made.
TEST_F(HostFolderCopy, TheFileThePluginsOpenIsTheOneWritten) {
  // With a host folder that holds nothing, the files found in a copy come from the scenario or
  // from the settings.
  const fs::path empty = scratch_.Path() / "empty";
  fs::create_directories(empty);
  const fs::path other =
      Prepare({ParseSetting("thermara.lift=0.25")}, {{"MODULES/PC/thermara.TXT", "0.1 60 4000"}}, empty);
  // The lift is the first item, so the radius and the count this file lacks are not filled in. No
  // second file under the usual spelling may appear beside it.
  EXPECT_EQ(Slurp(other / "MODULES/PC/thermara.TXT"), "0.25\n60\n4000\n");
  EXPECT_FALSE(fs::exists(other / "modules"));
  const fs::path made =
      Prepare({ParseSetting("thermara.lift=0.25"), ParseSetting("nimbra.PARAMS:TIME_HOUR=8")}, {}, empty);
  // A missing Thermara.txt starts from the shipped items, with the lift replaced. A missing
  // Nimbra.xml gets nothing but the element that was set and its root.
  EXPECT_EQ(Slurp(made / "modules/pc/Thermara.txt"), "0.25\n75\n5330\n0.5\n2\nthermal_cloud\nthermal_ring\n");
  EXPECT_EQ(Slurp(made / "modules/pc/Nimbra.xml"), "<PARAMS><TIME_HOUR>8</TIME_HOUR></PARAMS>\n");
  // An empty file is the scenario's own: the items it lacks are not the markers.
  const fs::path emptied = Prepare({ParseSetting("thermara.lift=0.25")}, {{"modules/pc/Thermara.txt", ""}}, empty);
  EXPECT_EQ(Slurp(emptied / "modules/pc/Thermara.txt"), "0.25\n");
}

// A marker without its model would be an object the host cannot size.
TEST_F(HostFolderCopy, AMarkerNeedsItsModelFile) {
  // Caught by hand to compare the text; ADD_FAILURE covers the case where nothing is thrown.
  // thermal_ring has its model, so only thermal_clod is named.
  try {
    Prepare({ParseSetting("thermara.markers=thermal_ring thermal_clod")});
    ADD_FAILURE() << "a marker without a model file was taken";
  } catch (const SettingError& e) {
    EXPECT_STREQ(e.what(),
                 "--set thermara.markers=thermal_ring thermal_clod: no model file thermal_clod.boy in the host folder");
  }
  // Names are matched to model files without regard to case, so my_cloud is met by My_Cloud.boy,
  // even though that file is empty. The names are written to the copy as they were typed.
  const fs::path copy = Prepare({ParseSetting("thermara.markers=THERMAL_RING my_cloud")}, {{"My_Cloud.boy", ""}});
  EXPECT_EQ(Slurp(copy / "modules/pc/Thermara.txt"), "0.15\n75\n5330\n0.5\n2\nTHERMAL_RING\nmy_cloud\n");
}

struct ThermalCase {
  const char* what;
  const char* text;
  std::vector<const char*> settings;
  const char* written;
};

// Thermara reads its items in order, so an item set must land in its place
// and the names after the count must be the ones counted.
TEST(ThermalFile, EachItemLandsWhereThermaraReadsIt) {
  // The order is lift, reference, ceiling, radius, count, names. Items missing before the one set
  // are filled from the shipped file: "0.2 80" with a radius gains the ceiling 5330, but nothing
  // after the radius. New markers replace the count and the names it covers. A count of 1 drops
  // one name and keeps "extra"; "x" or -1 drops none, so "y" stays; 5 with one name left drops
  // just that one.
  const ThermalCase cases[] = {
      {"one item of the shipped file",
       "0.15\n75\n5330\n0.5\n2\nthermal_cloud\nthermal_ring\n",
       {"thermara.lift=0.2"},
       "0.2\n75\n5330\n0.5\n2\nthermal_cloud\nthermal_ring\n"},
      {"items before the one set that the file lacks are the shipped ones",
       "0.2 80",
       {"thermara.radius=1"},
       "0.2\n80\n5330\n1\n"},
      {"an empty file", "", {"thermara.lift=0.1"}, "0.1\n"},
      {"no markers",
       "0.15 75 5330 0.5 2 thermal_cloud thermal_ring",
       {"thermara.markers="},
       "0.15\n75\n5330\n0.5\n0\n"},
      {"more markers than before, the items after the names kept",
       "0.15 75 5330 0.5 1 thermal_cloud extra",
       {"thermara.markers=a b"},
       "0.15\n75\n5330\n0.5\n2\na\nb\nextra\n"},
      {"a count that is no number counts no names",
       "0.15 75 5330 0.5 x y",
       {"thermara.markers=a"},
       "0.15\n75\n5330\n0.5\n1\na\ny\n"},
      {"a negative count counts no names",
       "0.15 75 5330 0.5 -1 y",
       {"thermara.markers=a"},
       "0.15\n75\n5330\n0.5\n1\na\ny\n"},
      {"a count past the names there are",
       "0.15 75 5330 0.5 5 a",
       {"thermara.markers=b"},
       "0.15\n75\n5330\n0.5\n1\nb\n"},
      {"the later of two settings of one item", "0.15 75", {"thermara.lift=0.2", "thermara.lift=0.4"}, "0.4\n75\n"},
      {"settings of other files pass by", "0.15", {"nimbra.PARAMS:TIME_HOUR=9", "flight.minutes=3"}, "0.15\n"},
  };
  for (const ThermalCase& c : cases) {
    std::vector<Setting> settings;
    for (const char* s : c.settings) settings.push_back(ParseSetting(s));
    // The function gets the whole list and picks out its own keys, the later of two winning. It
    // knows no host folder, so markers such as "a b" pass without model files.
    EXPECT_EQ(simhost::settings::WithThermalSettings(c.text, settings), c.written) << c.what;
  }
}

// `path` is nimbra's key path without the "nimbra." that the command line puts before it. The
// value written is 7 in every row.
struct WeatherCase {
  const char* what;
  const char* text;
  const char* path;
  const char* written;
};

// The element changed is the one nimbra reads; one it lacks is added where
// nimbra looks. Every row is read back by nimbra's reader as well.
TEST(WeatherFile, TheValueGoesWhereNimbraLooksItUp) {
  // Repeated leaves and repeated containers go by opposite rules: the last leaf is the one read,
  // but only the first container is searched. So of two TIME_HOUR the second becomes 7, while a
  // LAYER_ALT in a second WEATHER is passed over and a new one is added to the first. An added
  // leaf takes the indentation of its neighbours when they stand on lines of their own.
  const WeatherCase cases[] = {
      {"a leaf of the root", "<PARAMS>\n  <TIME_HOUR>13</TIME_HOUR>\n</PARAMS>\n", "PARAMS:TIME_HOUR",
       "<PARAMS>\n  <TIME_HOUR>7</TIME_HOUR>\n</PARAMS>\n"},
      {"a leaf the container lacks, on a line of its own",
       "<PARAMS>\n  <WEATHER>\n    <A>1</A>\n  </WEATHER>\n</PARAMS>\n", "PARAMS:WEATHER:SURFACE_TEMP",
       "<PARAMS>\n  <WEATHER>\n    <A>1</A>\n    <SURFACE_TEMP>7</SURFACE_TEMP>\n  </WEATHER>\n</PARAMS>\n"},
      {"a container the root lacks", "<PARAMS><TIME_HOUR>13</TIME_HOUR></PARAMS>", "PARAMS:WEATHER:LAYER_ALT",
       "<PARAMS><TIME_HOUR>13</TIME_HOUR><WEATHER><LAYER_ALT>7</LAYER_ALT></WEATHER></PARAMS>"},
      {"an empty file", "", "PARAMS:WEATHER:LAYER_ALT",
       "<PARAMS><WEATHER><LAYER_ALT>7</LAYER_ALT></WEATHER></PARAMS>\n"},
      {"the later of two leaves is the one read", "<PARAMS><TIME_HOUR>1</TIME_HOUR><TIME_HOUR>2</TIME_HOUR></PARAMS>",
       "PARAMS:TIME_HOUR", "<PARAMS><TIME_HOUR>1</TIME_HOUR><TIME_HOUR>7</TIME_HOUR></PARAMS>"},
      {"only the first of two containers is searched",
       "<PARAMS><WEATHER><A>1</A></WEATHER><WEATHER><LAYER_ALT>2</LAYER_ALT></WEATHER></PARAMS>",
       "PARAMS:WEATHER:LAYER_ALT",
       "<PARAMS><WEATHER><A>1</A><LAYER_ALT>7</LAYER_ALT></WEATHER><WEATHER><LAYER_ALT>2</LAYER_ALT></WEATHER></"
       "PARAMS>"},
      {"a leaf of a nested container is not the root's", "<PARAMS><WEATHER><TIME_HOUR>1</TIME_HOUR></WEATHER></PARAMS>",
       "PARAMS:TIME_HOUR", "<PARAMS><WEATHER><TIME_HOUR>1</TIME_HOUR></WEATHER><TIME_HOUR>7</TIME_HOUR></PARAMS>"},
      {"a leaf of the container's name is no container", "<PARAMS><WEATHER>1</WEATHER></PARAMS>", "PARAMS:WEATHER:A",
       "<PARAMS><WEATHER>1</WEATHER><WEATHER><A>7</A></WEATHER></PARAMS>"},
      {"a start tag with attribute text", "<PARAMS><WEATHER id=1><A>1</A></WEATHER></PARAMS>", "PARAMS:WEATHER:A",
       "<PARAMS><WEATHER id=1><A>7</A></WEATHER></PARAMS>"},
      {"a self-closing leaf", "<PARAMS><TIME_HOUR/><B>1</B></PARAMS>", "PARAMS:TIME_HOUR",
       "<PARAMS><TIME_HOUR>7</TIME_HOUR><B>1</B></PARAMS>"},
      {"a root of another name gets one of its own", "<params><TIME_HOUR>1</TIME_HOUR></params>\n", "PARAMS:TIME_HOUR",
       "<params><TIME_HOUR>1</TIME_HOUR></params>\n<PARAMS><TIME_HOUR>7</TIME_HOUR></PARAMS>\n"},
  };
  for (const WeatherCase& c : cases) {
    const std::string written = simhost::settings::WithWeatherSetting(c.text, c.path, "7");
    EXPECT_EQ(written, c.written) << c.what;
    nimbra::SettingsDocument document;
    document.LoadText(written);
    // Starting value and fallback are both 0, so a 7 can only have come from the text written.
    std::int32_t value = 0;
    EXPECT_TRUE(document.GetInteger(c.path, value, 0)) << c.what;
    EXPECT_EQ(value, 7) << c.what;
  }
}

}  // namespace
