/*
 * Turns the TOML text of a scenario into a filled Scenario, or throws a ScenarioError saying where
 * and what is wrong. ReadScenario loads the text from disk and ReadScenarioText is handed it; both
 * go through Read, which checks the bytes and the shape, parses, and turns the parser's exceptions
 * into one-line messages. FromValue then passes a single Scenario from reader to reader, one for
 * each part of the file, and keys left out keep the defaults. The order of the readers matters:
 * some use values that earlier ones have set, and the pilot table changes steps the timeline must
 * already have added.
 */
#include "tools/simhost/scenario/scenario_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <new>
#include <numbers>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <toml.hpp>
#include <vector>

#include "host/files/input_file.h"
#include "tools/simhost/scenario/shape_check.h"
#include "tools/simhost/scenario/shipped_file.h"
#include "tools/simhost/scenario/tables.h"
#include "tools/simhost/scenario/utf8.h"
#include "tools/simhost/scenario/values.h"

namespace simhost::scenario {
namespace {

using namespace reading;

// A name as a message shows it: a control character as \uXXXX, as TOML writes it.
std::string Shown(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (!IsControl(c)) {
      shown += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    shown += escape;
  }
  return shown;
}

// Packs four characters into a number, the first in the highest byte: "atch" becomes 0x61746368.
// The text comes apart from the value because ReadInstances also checks table keys, and a message
// about a key then points at the value beside it.
frame::Tag TagOf(std::string_view text, const Value& at, std::string_view key) {
  bool printable = text.size() == 4;
  // A space fails as well as control characters. A byte above 0x7f fails whether char is signed,
  // where it is negative, or unsigned.
  for (char c : text) printable = printable && c > ' ' && c < 0x7f;
  if (!printable) Fail(at, key, "expected a tag of four printable characters, such as \"atch\"");
  frame::Tag tag = 0;
  for (char c : text) tag = (tag << 8) | static_cast<unsigned char>(c);
  return tag;
}

frame::Tag Tag(const Value& value, std::string_view key) { return TagOf(Text(value, key), value, key); }

// A plug-in's library name becomes a file name beside the others: letters,
// digits, '_' and '-' only, so it can never reach another folder.
bool IsPlainName(std::string_view name) {
  // The ranges are written out, so the answer does not depend on the locale as isalnum's would.
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// A file written into the copied host folder must stay inside it.
bool StaysInside(const std::filesystem::path& relative) {
  // Backslash and colon are refused on every platform, even where a file name may hold them, so
  // that a scenario is not accepted on one system and refused on another. InScenarioFolder in
  // land_table.cpp applies the same rules to grid files.
  const std::string text = relative.generic_string();
  if (text.empty() || relative.is_absolute() || relative.has_root_name() || text.find('\\') != std::string::npos ||
      text.find(':') != std::string::npos) {
    return false;
  }
  for (const auto& part : relative) {
    if (part == ".." || part == "." || part.empty()) return false;
  }
  return true;
}

// The plug-ins name their files in 64-byte records, the NUL included.
constexpr std::size_t kMaxPluginPath = 63;

void ReadFlight(const Value& flight, Scenario& s) {
  OnlyKeys(flight, "flight", {"minutes", "seconds", "frame_rate", "frame_jitter", "jitter_seed", "calendar_time"});
  // Both keys write durationSeconds, so with the two given the later read would silently win.
  if (Find(flight, "minutes") != nullptr && Find(flight, "seconds") != nullptr) {
    Fail(flight, "flight", "give the duration in \"minutes\" or in \"seconds\", not both");
  }
  // The two limits are the same length: 1e6 minutes times 60 is 6e7 seconds.
  if (const Value* v = Find(flight, "minutes")) s.durationSeconds = 60.0 * Number(*v, "flight.minutes", 0.0, 1e6);
  if (const Value* v = Find(flight, "seconds")) s.durationSeconds = Number(*v, "flight.seconds", 0.0, 6e7);
  s.frameRate = NumberOr(flight, "frame_rate", "flight", 1.0, 1000.0, s.frameRate);
  s.frameJitter = NumberOr(flight, "frame_jitter", "flight", 0.0, 0.9, s.frameJitter);
  if (const Value* v = Find(flight, "jitter_seed")) {
    // Read as a 64-bit integer first, so the whole unsigned range up to 4294967295 passes the
    // check before it is narrowed.
    s.jitterSeed = static_cast<std::uint32_t>(Integer(*v, "flight.jitter_seed", 0, 0xffffffffLL));
  }
  if (const Value* v = Find(flight, "calendar_time")) {
    // Left out, calendarSeconds stays empty, which is not the same as a start at 0.
    s.calendarSeconds = Integer(*v, "flight.calendar_time", 0, std::numeric_limits<std::int32_t>::max());
  }
}

// Past 80 degrees a degree of longitude is too short for the flat world to lie on.
void ReadWorld(const Value& world, Scenario& s) {
  OnlyKeys(world, "world", {"latitude", "longitude", "utc_offset_hours"});
  s.anchor.latitude = NumberOr(world, "latitude", "world", -80.0, 80.0, s.anchor.latitude);
  s.anchor.longitude = NumberOr(world, "longitude", "world", -180.0, 180.0, s.anchor.longitude);
  // Assigned only when the key is there, so that its absence leaves the anchor's own offset
  // untouched. The fallback 0.0 cannot come into play here.
  if (Find(world, "utc_offset_hours") != nullptr) {
    s.anchor.utcOffsetHours = NumberOr(world, "utc_offset_hours", "world", -12.0, 14.0, 0.0);
  }
}

void ReadTerrain(const Value& terrain, Scenario& s) {
  OnlyKeys(terrain, "terrain", {"tile_arc_seconds", "elevation", "area_code", "position_value", "land", "tiles"});
  s.tileArcSeconds = NumberOr(terrain, "tile_arc_seconds", "terrain", 1.0, 3600.0, s.tileArcSeconds);
  // The default tile is filled before the listed tiles are read, since they fall back on its
  // elevation.
  s.defaultTile.elevationFeet = NumberOr(terrain, "elevation", "terrain", -2000.0, 30000.0, 0.0);
  if (const Value* v = Find(terrain, "area_code")) s.defaultTile.areaCode = Int32(*v, "terrain.area_code");
  s.defaultTile.positionValue = static_cast<float>(NumberOr(terrain, "position_value", "terrain", -1e30, 1e30, 0.0));
  if (const Value* land = Find(terrain, "land")) s.land = ReadLand(*land, s.file);
  const Value* tiles = Find(terrain, "tiles");
  // Listed tiles are optional, so whatever must be read for every terrain belongs above this
  // return.
  if (tiles == nullptr) return;
  int n = 0;
  for (const Value& t : Array(*tiles, "terrain.tiles", 0)) {
    // Counted from 1 for messages: the first entry is terrain.tiles[1]. The other lists here are
    // numbered the same way.
    const std::string where = "terrain.tiles[" + std::to_string(++n) + "]";
    OnlyKeys(t, where, {"row", "column", "columns", "area_code", "position_value", "elevation"});
    TileRow row;
    row.row = Int32(Need(t, "row", where), where + ".row");
    const Value* column = Find(t, "column");
    const Value* columns = Find(t, "columns");
    // The two null tests are equal when both keys are given and when neither is, so one comparison
    // refuses both cases.
    if ((column == nullptr) == (columns == nullptr))
      Fail(t, where, "give either \"column\" or \"columns\" = [first, last]");
    if (column != nullptr) {
      // A single column is stored as a range whose ends are the same.
      row.firstColumn = row.lastColumn = Int32(*column, where + ".column");
    } else {
      const toml::array& range = Array(*columns, where + ".columns", 2);
      row.firstColumn = Int32(range[0], where + ".columns");
      row.lastColumn = Int32(range[1], where + ".columns");
      if (row.lastColumn < row.firstColumn || row.lastColumn - row.firstColumn > 10000) {
        Fail(*columns, where + ".columns", "expected [first, last] with first <= last, at most 10000 apart");
      }
    }
    row.tile.areaCode = Int32(Need(t, "area_code", where), where + ".area_code");
    row.tile.positionValue = static_cast<float>(NumberOr(t, "position_value", where, -1e30, 1e30, 0.0));
    // Without an elevation of its own a listed tile takes the terrain's, but a missing position
    // value above becomes 0 and not the terrain's value.
    row.tile.elevationFeet = NumberOr(t, "elevation", where, -2000.0, 30000.0, s.defaultTile.elevationFeet);
    s.tiles.push_back(row);
  }
}

host::world::RunwayEndDefinition RunwayEnd(const Value& end, const std::string& where) {
  OnlyKeys(end, where, {"heading", "x", "y", "altitude"});
  // The heading stays in degrees here, whereas ReadUser turns the aircraft's into radians.
  return {static_cast<float>(NumberAt(end, "heading", where, 0.0, 360.0)), PositionIn(end, where)};
}

void ReadAirports(const Value& airports, Scenario& s) {
  int n = 0;
  for (const Value& a : Array(airports, "airports", 0)) {
    const std::string where = "airports[" + std::to_string(++n) + "]";
    OnlyKeys(a, where, {"ident", "runways"});
    host::world::Airport airport;
    airport.ident = Text(Need(a, "ident", where), where + ".ident");
    if (airport.ident.empty() || airport.ident.size() > 8)
      Fail(Need(a, "ident", where), where + ".ident", "expected 1 to 8 characters");
    int r = 0;
    for (const Value& runway : Array(Need(a, "runways", where), where + ".runways", 0)) {
      const std::string at = where + ".runways[" + std::to_string(++r) + "]";
      OnlyKeys(runway, at, {"kind", "first", "second"});
      // A braced list is evaluated from left to right, so faults are reported in the order kind,
      // first, second.
      airport.runways.push_back({Int32(Need(runway, "kind", at), at + ".kind"),
                                 RunwayEnd(Need(runway, "first", at), at + ".first"),
                                 RunwayEnd(Need(runway, "second", at), at + ".second")});
    }
    // An empty "runways" list gets through Array, which is asked for no fixed length, and is
    // caught here.
    if (airport.runways.empty()) Fail(a, where + ".runways", "an airport needs at least one runway");
    s.airports.push_back(std::move(airport));
  }
}

// Sink through three points of a polar, w = a v^2 + b v + c, must bottom out
// above zero: a curve opening downward or dipping below zero sink would let
// the glider climb in still air.
PolarSettings ReadPolar(const Value& polar) {
  OnlyKeys(polar, "user.polar", {"points", "stall_kmh"});
  PolarSettings polar_settings;
  const Value& points = Need(polar, "points", "user.polar");
  const toml::array& list = Array(points, "user.polar.points", 3);
  for (std::size_t i = 0; i < 3; ++i) {
    const std::string key = "user.polar.points[" + std::to_string(i + 1) + "]";
    const toml::array& point = Array(list[i], key, 2);
    polar_settings.points[i] = {Number(point[0], key, 30.0, 400.0), Number(point[1], key, 0.1, 20.0)};
    // Strictly rising speeds also keep the slopes below from dividing by zero.
    if (i > 0 && polar_settings.points[i][0] <= polar_settings.points[i - 1][0]) {
      Fail(list[i], key, "expected airspeeds that rise from point to point");
    }
  }
  polar_settings.stallKmh = NumberAt(polar, "stall_kmh", "user.polar", 20.0, 300.0);
  // The first point is the slowest, so this puts all three points above the stall.
  if (polar_settings.stallKmh >= polar_settings.points[0][0]) {
    Fail(Need(polar, "stall_kmh", "user.polar"), "user.polar.stall_kmh", "expected a speed below the first point's");
  }
  const auto& [p1, p2, p3] = polar_settings.points;
  // Fits the parabola by divided differences. For the points (80, 0.76), (125, 1.21) and (175,
  // 2.75) the slopes are 0.01 and 0.0308, so a is 0.0208 / 95, about 0.000219; b then comes to
  // about -0.0349 and c to about 2.149.
  const double slope12 = (p2[1] - p1[1]) / (p2[0] - p1[0]);
  const double slope23 = (p3[1] - p2[1]) / (p3[0] - p2[0]);
  const double a = (slope23 - slope12) / (p3[0] - p1[0]);
  // Three points on a straight line give a = 0 and are refused too, which must happen before the
  // division by 4a. The negated comparison would also catch a NaN.
  if (!(a > 0.0)) Fail(points, "user.polar.points", "the points do not make a polar: the curve does not open upward");
  const double b = slope12 - a * (p1[0] + p2[0]);
  const double c = p1[1] - a * p1[0] * p1[0] - b * p1[0];
  // The value at the bottom of the curve, where v = -b / 2a. With the numbers above that is about
  // 0.76 m/s near 80 km/h. The bottom may lie outside the three points, so sinks above zero at
  // each of them do not prove it positive.
  const double leastSink = c - b * b / (4.0 * a);
  if (!(leastSink > 0.0)) {
    std::ostringstream text;
    text << "the points do not make a polar: its least sink, " << leastSink << " m/s, is not above 0";
    Fail(points, "user.polar.points", text.str());
  }
  return polar_settings;
}

void ReadUser(const Value& user, Scenario& s) {
  OnlyKeys(user, "user", {"title", "size", "rest_height", "x", "y", "altitude", "heading", "speed", "polar"});
  s.user.title = Text(Need(user, "title", "user"), "user.title");
  s.user.size = NumberAt(user, "size", "user", 0.0, 10.0);
  s.user.restHeightFeet = NumberOr(user, "rest_height", "user", 0.0, 1000.0, 0.0);
  s.user.position = PositionIn(user, "user");
  // The file gives degrees and the aircraft holds radians: 90 becomes about 1.571.
  s.user.headingRadians = NumberOr(user, "heading", "user", 0.0, 360.0, 0.0) * std::numbers::pi / 180.0;
  s.user.speedKnots = NumberOr(user, "speed", "user", 0.0, 1000.0, 0.0);
  // Without a polar the field stays empty; nothing is copied in here, so later code can still tell
  // that none was given.
  if (const Value* v = Find(user, "polar")) s.user.polar = ReadPolar(*v);
}

void ReadInstances(const Value& instances, Scenario& s) {
  int n = 0;
  for (const Value& i : Array(instances, "instances", 0)) {
    const std::string where = "instances[" + std::to_string(++n) + "]";
    OnlyKeys(i, where, {"kind", "type", "parameters"});
    InstanceRequest request;
    request.kind = Tag(Need(i, "kind", where), where + ".kind");
    request.type = Tag(Need(i, "type", where), where + ".type");
    if (const Value* parameters = Find(i, "parameters")) {
      if (!parameters->is_table()) Fail(*parameters, where + ".parameters", "expected a table of tag = text");
      for (const auto& [key, value] : parameters->as_table()) {
        // A quoted TOML key may hold any character, so it goes through Shown before it appears in
        // a message.
        const std::string at = where + ".parameters." + Shown(key);
        request.parameters.emplace_back(TagOf(key, value, at), Text(value, at));
      }
    }
    s.instances.push_back(std::move(request));
  }
}

// There is no word for kUnchanged: a step asks for it by leaving "pilot" out. Fail does not
// return, so nothing has to follow it.
PilotMode Pilot(const Value& value, std::string_view key) {
  const std::string& mode = Text(value, key);
  if (mode == "hands-off") return PilotMode::kHandsOff;
  if (mode == "station") return PilotMode::kStationKeeping;
  if (mode == "glide") return PilotMode::kGliding;
  if (mode == "thermals") return PilotMode::kThermals;
  if (mode == "soar") return PilotMode::kSoaring;
  Fail(value, key, "expected \"hands-off\", \"station\", \"glide\", \"thermals\" or \"soar\"");
}

// A model name is looked up as a file beside the others, like the marker models.
bool IsModelName(std::string_view name) {
  // Two dots in a row are refused anywhere in the name, so "a..b" fails as well as "..".
  return !name.empty() && name.size() <= 62 && name.find_first_of("/\\:") == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// Runs for each step, whatever its pilot, and relies on step.pilot having been read.
void ReadSoaring(const Value& t, Step& step) {
  const std::string& where = step.where;
  // A soaring key on another pilot would have no effect, so it is refused. A new soaring option
  // must be added to this list as well as to ReadTimeline's list of keys.
  for (const char* key : {"clouds", "home_after", "safety_height", "mac_cready", "deviation_nm"}) {
    const Value* v = Find(t, key);
    if (v != nullptr && step.pilot != PilotMode::kSoaring) {
      Fail(*v, Join(where, key), "only a \"soar\" pilot takes this");
    }
  }
  SoaringOptions& o = step.soaring;
  if (const Value* v = Find(t, "clouds")) {
    const std::string key = where + ".clouds";
    // Names in the file replace the default "thermal_cloud" and are not added to it; to keep that
    // model, the list must name it.
    o.clouds.clear();
    for (const Value& name : Array(*v, key, 0)) {
      // Text goes first because it checks that the entry is a string, which as_string further down
      // relies on.
      if (!IsModelName(Text(name, key))) {
        Fail(name, key, "expected a model name of 1 to 62 characters without '/', '\\', ':' or \"..\"");
      }
      o.clouds.push_back(name.as_string().str);
    }
    if (o.clouds.empty()) Fail(*v, key, "expected at least one model name");
  }
  if (const Value* v = Find(t, "home_after")) o.homeAfterSeconds = Number(*v, where + ".home_after", 0.0, 1e9);
  o.safetyHeightFeet = NumberOr(t, "safety_height", where, 0.0, 5000.0, o.safetyHeightFeet);
  o.deviationNm = NumberOr(t, "deviation_nm", where, 0.0, 50.0, o.deviationNm);
  if (const Value* v = Find(t, "mac_cready"); v != nullptr && v->is_string()) {
    if (v->as_string().str != "auto") Fail(*v, Join(where, "mac_cready"), "expected a number from 0 to 10 or \"auto\"");
    // macCreadyKnots keeps its default of 2.0, the value the automatic setting starts from.
    o.macCreadyAuto = true;
  } else {
    // Reached also when the key is missing, where the fallback leaves the value as it was.
    o.macCreadyKnots = NumberOr(t, "mac_cready", where, 0.0, 10.0, o.macCreadyKnots);
  }
}

void ReadTimeline(const Value& timeline, Scenario& s) {
  int n = 0;
  for (const Value& t : Array(timeline, "timeline", 0)) {
    Step step;
    step.where = "timeline[" + std::to_string(++n) + "]";
    // Refers to the string inside step, so it must not be used once step has been moved into the
    // timeline at the end of the loop.
    const std::string& where = step.where;
    OnlyKeys(t, where,
             {"at", "after", "above_field", "menu", "click", "key", "command", "reset", "pilot", "behind", "speed_kt",
              "clouds", "home_after", "safety_height", "mac_cready", "deviation_nm"});
    if (const Value* v = Find(t, "at")) step.atSeconds = Number(*v, where + ".at", 0.0, 1e9);
    if (const Value* v = Find(t, "after")) step.afterSeconds = Number(*v, where + ".after", 0.0, 1e9);
    if (const Value* v = Find(t, "above_field"))
      step.aboveFieldFeet = Number(*v, where + ".above_field", -kHuge, kHuge);
    // Each action found overwrites step.action, so this count is what shows that a step names two
    // of them.
    int actions = 0;
    if (const Value* v = Find(t, "menu")) {
      step.actionLine = static_cast<int>(v->location().line());
      const toml::array& menu = Array(*v, where + ".menu", 2);
      step.action = Step::Action::kMenu;
      step.menuTitle = Text(menu[0], where + ".menu");
      step.menuItem = Text(menu[1], where + ".menu");
      ++actions;
    }
    if (const Value* v = Find(t, "click")) {
      step.actionLine = static_cast<int>(v->location().line());
      const toml::array& click = Array(*v, where + ".click", 2);
      step.action = Step::Action::kClick;
      step.window = Tag(click[0], where + ".click");
      step.control = Tag(click[1], where + ".click");
      ++actions;
    }
    if (const Value* v = Find(t, "key")) {
      step.actionLine = static_cast<int>(v->location().line());
      const toml::array& key = Array(*v, where + ".key", 2);
      step.action = Step::Action::kKey;
      step.key = Int32(key[0], where + ".key");
      step.modifiers = Int32(key[1], where + ".key");
      ++actions;
    }
    if (const Value* v = Find(t, "command")) {
      step.actionLine = static_cast<int>(v->location().line());
      step.action = Step::Action::kCommand;
      step.command = Tag(*v, where + ".command");
      ++actions;
    }
    if (const Value* v = Find(t, "reset")) {
      step.actionLine = static_cast<int>(v->location().line());
      if (!Flag(*v, where + ".reset")) Fail(*v, where + ".reset", "only \"reset = true\" means something");
      step.action = Step::Action::kReset;
      ++actions;
    }
    // Must come before "behind", "speed_kt" and ReadSoaring, which all check their keys against
    // the pilot chosen here. A step without a pilot therefore cannot carry any of those keys.
    if (const Value* v = Find(t, "pilot")) step.pilot = Pilot(*v, where + ".pilot");
    if (const Value* v = Find(t, "behind")) {
      if (step.pilot != PilotMode::kStationKeeping)
        Fail(*v, where + ".behind", "only a \"station\" pilot flies behind an object");
      step.towName = Text(*v, where + ".behind");
    }
    if (const Value* v = Find(t, "speed_kt")) {
      if (step.pilot != PilotMode::kGliding) Fail(*v, where + ".speed_kt", "only a \"glide\" pilot takes a speed");
      step.glideKnots = Number(*v, where + ".speed_kt", 20.0, 200.0);
    }
    ReadSoaring(t, step);
    // Tests the name and not the key, so "behind" given as an empty text is refused like a missing
    // one.
    if (step.pilot == PilotMode::kStationKeeping && step.towName.empty()) {
      Fail(t, where, "a \"station\" pilot needs \"behind\", the name of the object to follow");
    }
    if (actions > 1) Fail(t, where, "one action per step: menu, click, key, command or reset");
    // Conditions alone do nothing: { at = 60 } is refused, while { at = 60, pilot = "glide" } is a
    // full step.
    if (actions == 0 && step.pilot == PilotMode::kUnchanged) Fail(t, where, "a step needs an action or a pilot");
    s.timeline.push_back(std::move(step));
  }
}

// A key left out keeps false or 0, which stands for an item that is not checked; giving 0 outright
// means the same.
void ReadExpectations(const Value& expect, Scenario& s) {
  OnlyKeys(
      expect, "expect",
      {"release", "tug_stopped", "thermal_climb", "needle", "thermals_used", "landed_at_field", "thermals_replaced"});
  if (const Value* v = Find(expect, "release")) s.expect.release = Flag(*v, "expect.release");
  if (const Value* v = Find(expect, "tug_stopped")) s.expect.tugStopped = Flag(*v, "expect.tug_stopped");
  s.expect.thermalClimbFeet = NumberOr(expect, "thermal_climb", "expect", 0.0, 1e6, 0.0);
  if (const Value* v = Find(expect, "needle")) s.expect.needle = Flag(*v, "expect.needle");
  if (const Value* v = Find(expect, "thermals_used")) {
    s.expect.thermalsUsed = static_cast<int>(Integer(*v, "expect.thermals_used", 0, 100));
  }
  if (const Value* v = Find(expect, "thermals_replaced")) {
    // The upper bound also keeps the count within a long of 32 bits, as on Windows.
    s.expect.thermalsReplaced = Integer(*v, "expect.thermals_replaced", 0, 100000);
  }
  if (const Value* v = Find(expect, "landed_at_field")) s.expect.landedAtField = Flag(*v, "expect.landed_at_field");
}

void ReadHostFolder(const Value& root, const std::filesystem::path& file, Scenario& s) {
  const Value& folder = Need(root, "folder", "");
  const std::filesystem::path named(Text(folder, "folder"));
  // A relative folder is taken from where the scenario file lies, not from the working directory,
  // so a scenario reads the same wherever it is started from.
  s.hostFolder = named.is_absolute() ? named : file.parent_path() / named;
  std::error_code error;
  // With the error code passed in, a folder that cannot be examined gives false instead of a
  // filesystem exception, and gets this message too.
  if (!std::filesystem::is_directory(s.hostFolder, error)) {
    Fail(folder, "folder", "no such folder: " + s.hostFolder.string());
  }
  const Value* files = Find(root, "files");
  if (files == nullptr) return;
  if (!files->is_table()) Fail(*files, "files", "expected a table of \"path\" = text");
  for (const auto& [path, entry] : files->as_table()) {
    const std::string key = "files.\"" + Shown(path) + "\"";
    CheckPlain(entry, key, path);
    // Must come before the path is joined to the host folder below: joining an absolute path would
    // drop the folder altogether.
    if (!StaysInside(path)) Fail(entry, key, "expected a relative path inside the host folder, without \"..\"");
    if (path.size() > kMaxPluginPath) {
      Fail(entry, key, "longer than " + std::to_string(kMaxPluginPath) + " characters, which no plug-in can name");
    }
    if (std::filesystem::is_directory(s.hostFolder / path, error)) Fail(entry, key, "is a folder in the host folder");
    // "path" = text replaces a shipped file; { text = ..., new = true } adds one.
    const Value* text = &entry;
    // Stays false for the plain "path" = text form and for a table without "new", so adding a file
    // has to be asked for.
    bool added = false;
    if (entry.is_table()) {
      OnlyKeys(entry, key, {"text", "new"});
      text = &Need(entry, "text", key);
      if (const Value* v = Find(entry, "new")) added = Flag(*v, key + ".new");
    }
    // The two cases are checked in opposite ways: a replacement must name a file that is there,
    // and an added one must not. A misspelt path is thus reported and does not quietly become an
    // extra file.
    const std::optional<std::string> problem =
        added ? AlreadyShipped(s.hostFolder, path) : NotShipped(s.hostFolder, path);
    if (problem) Fail(entry, key, *problem);
    // The key in the message follows the form used, with ".text" added when the entry is a table.
    s.hostFiles.emplace_back(std::filesystem::path(path), Content(*text, entry.is_table() ? key + ".text" : key));
  }
}

// What holds for the whole timeline, so that one setting can be swept
// without editing each step.
void ReadPilot(const Value& pilot, Scenario& s) {
  // SetMacCready overwrites the value in each step already read, even one set to "auto" or to its
  // own number. Before ReadTimeline it would find no steps and change nothing.
  OnlyKeys(pilot, "pilot", {"mac_cready"});
  if (const Value* v = Find(pilot, "mac_cready")) SetMacCready(s, Number(*v, "pilot.mac_cready", 0.0, 10.0));
}

Scenario FromValue(const Value& root, const std::filesystem::path& file) {
  OnlyKeys(root, "",
           {"name", "folder", "files", "plugins", "instances", "flight", "world", "terrain", "airports", "user", "task",
            "timeline", "pilot", "expect"});
  Scenario s;
  // Set before any reader runs, because ReadTerrain passes s.file on to ReadLand, which looks for
  // a grid file relative to it.
  s.file = file;
  s.name = Text(Need(root, "name", ""), "name");
  ReadHostFolder(root, file, s);
  int n = 0;
  for (const Value& p : Array(Need(root, "plugins", ""), "plugins", 0)) {
    const std::string key = "plugins[" + std::to_string(++n) + "]";
    if (!IsPlainName(Text(p, key))) Fail(p, key, "expected a library name of letters, digits, '_' and '-'");
    // The host would load the library once and refuse the second as a breach.
    for (const std::string& listed : s.plugins) {
      // Compares with every name taken so far; the text is used exactly as written, so names
      // differing only in case count as different.
      if (listed == p.as_string().str) Fail(p, key, "\"" + listed + "\" is listed twice");
    }
    s.plugins.push_back(p.as_string().str);
  }
  if (const Value* v = Find(root, "flight")) ReadFlight(*v, s);
  if (const Value* v = Find(root, "world")) ReadWorld(*v, s);
  if (const Value* v = Find(root, "terrain")) ReadTerrain(*v, s);
  if (const Value* v = Find(root, "airports")) ReadAirports(*v, s);
  // The user table is required, unlike most of its neighbours, which are skipped when absent.
  ReadUser(Need(root, "user", ""), s);
  if (const Value* v = Find(root, "instances")) ReadInstances(*v, s);
  if (const Value* v = Find(root, "task")) s.task = ReadTask(*v);
  if (const Value* v = Find(root, "timeline")) ReadTimeline(*v, s);
  if (const Value* v = Find(root, "pilot")) ReadPilot(*v, s);
  if (const Value* v = Find(root, "expect")) ReadExpectations(*v, s);
  return s;
}

// The TOML reader's message, which draws the lines it points at over many
// lines, as one line "file:line:column: what (note)": the place is the
// last it points at (a key given twice: the second time).
std::string ReaderMessage(std::string_view what, const std::filesystem::path& file) {
  std::vector<std::string_view> lines;
  // A last line without a newline ends at the text's size, and start then moves one past it, which
  // stops the loop. Even an empty text yields one empty line.
  for (std::size_t start = 0; start <= what.size();) {
    const std::size_t end = std::min(what.find('\n', start), what.size());
    lines.push_back(what.substr(start, end - start));
    start = end + 1;
  }
  std::string_view title = lines.empty() ? what : lines[0];
  // Strips the parser's own trimmings in turn: "[error] toml::parse_table: bad key." becomes "bad
  // key". The "::" is not taken for the end of the function name because a space must follow the
  // colon.
  if (title.starts_with("[error] ")) title.remove_prefix(8);
  if (title.starts_with("toml::")) {
    const std::size_t colon = title.find(": ");
    if (colon != std::string_view::npos) title.remove_prefix(colon + 2);
  }
  if (title.ends_with('.')) title.remove_suffix(1);
  // If no source line is recognised below, the message names the file alone.
  std::string place = file.string();
  std::string note;
  // A source line " 12 | text" followed by its marker line "    |   ^--- note".
  for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string_view source = lines[i], marker = lines[i + 1];
    const std::size_t bar = source.find(" | ");
    // The size test comes first so that marker[bar + 1] is within the line. A pair counts only if
    // both lines have their bar in the same column.
    if (bar == std::string_view::npos || bar == 0 || marker.size() <= bar + 3 || marker[bar + 1] != '|') continue;
    const std::string_view number = source.substr(0, bar);
    const std::size_t digits = number.find_first_not_of(' ');
    // Before the bar only spaces and then digits may stand; anything else is not a line number.
    if (digits == std::string_view::npos || number.find_first_not_of("0123456789", digits) != std::string_view::npos)
      continue;
    const std::size_t pointer = marker.find_first_of("^~", bar + 3);
    if (pointer == std::string_view::npos) continue;
    // The text starts three characters after bar, and columns count from 1. For " 12 | size = x"
    // bar is 3; a marker at index 13 gives 13 - 6 + 1 = 8, the column of the x.
    place = file.string() + ":" + std::string(number.substr(digits)) + ":" + std::to_string(pointer - (bar + 3) + 1);
    std::string_view rest = marker.substr(pointer);
    // The search returns npos when nothing but marks is left; the minimum turns that into the
    // whole length, as removing more than there is would be undefined.
    rest.remove_prefix(std::min(rest.find_first_not_of("^~-"), rest.size()));
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    if (rest.ends_with('.')) rest.remove_suffix(1);
    // A bare "here" adds nothing to the place already given, so it is dropped. Setting the note
    // even when empty keeps it matched to the latest place.
    note = rest == "here" ? "" : std::string(rest);
  }
  return place + ": " + std::string(title) + (note.empty() ? "" : " (" + note + ")");
}

Scenario Read(const std::string& text, const std::filesystem::path& file) {
  try {
    if (const std::optional<std::size_t> at = FirstNonUtf8Byte(text)) {
      const auto line = std::count(text.begin(), text.begin() + std::ptrdiff_t(*at), '\n') + 1;
      throw ScenarioError(file.string() + ":" + std::to_string(line) + ": a byte that is not UTF-8 text");
    }
    // Comes before toml::parse, so a text it refuses does not reach the parser.
    CheckShape(text, file);
    std::istringstream in(text);
    return FromValue(toml::parse(in, file.string()), file);
  } catch (const ScenarioError&) {
    // Its message already says where the fault is, so it passes unchanged and is not wrapped by
    // the handlers below.
    throw;
  } catch (const std::bad_alloc&) {
    throw;  // the scenario is not at fault
  } catch (const toml::exception& e) {
    // Has to be caught ahead of std::exception, its base, or the parser's many-line drawing would
    // go out as it is.
    throw ScenarioError(ReaderMessage(e.what(), file));
  } catch (const std::exception& e) {
    // Such exceptions know nothing of a line, so only the file's name is put in front.
    throw ScenarioError(file.string() + ": " + e.what());
  }
}

}  // namespace

Scenario ReadScenario(const std::filesystem::path& file) {
  const host::files::InputFile input = host::files::ReadInputFile(file);
  if (!input.text) throw ScenarioError(file.string() + ": " + input.problem);
  return Read(*input.text, file);
}

// The path is not opened here, but it still matters: it appears in messages, and the host folder
// and a land's grid are looked up relative to it.
Scenario ReadScenarioText(const std::string& text, const std::filesystem::path& file) { return Read(text, file); }

}  // namespace simhost::scenario
