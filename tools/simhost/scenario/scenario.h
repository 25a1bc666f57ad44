// A scenario: the world, the host folder, the plug-ins and their instances,
// the user's timeline and what the flight is expected to show. Read from a
// scenario file (scenario_file.h); every field has been checked.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/records.h"
#include "host/host.h"
#include "host/world/airports.h"
#include "host/world/terrain.h"
#include "tools/simhost/record/map_units.h"
#include "tools/simhost/scenario/land.h"
#include "tools/simhost/task/task.h"

namespace simhost::scenario {

struct TileRow {
  std::int32_t row = 0;
  std::int32_t firstColumn = 0;
  std::int32_t lastColumn = 0;
  host::world::Tile tile;
};

// The glider's still-air sink at three airspeeds, and the speed below which
// its wing stalls. The host draws its polar through the three points.
struct PolarSettings {
  std::array<std::array<double, 2>, 3> points{};  // {airspeed km/h, sink m/s}, airspeeds rising
  double stallKmh = 0.0;
};

// The two-seat trainer the host flies when a scenario gives no polar.
inline PolarSettings DefaultPolar() { return {{{{80.0, 0.76}, {125.0, 1.21}, {175.0, 2.75}}}, 65.0}; }

struct UserAircraft {
  std::string title;
  double size = 0.0;
  double restHeightFeet = 0.0;
  frame::Position position{};
  double headingRadians = 0.0;
  double speedKnots = 0.0;
  std::optional<PolarSettings> polar;  // none: DefaultPolar()
};

struct InstanceRequest {
  frame::Tag kind = 0;
  frame::Tag type = 0;
  host::Parameters parameters;
};

enum class PilotMode { kUnchanged, kHandsOff, kStationKeeping, kGliding, kThermals, kSoaring };

// How a soaring pilot flies: from cloud to cloud, circling in the lift under
// them, then home on a final glide.
struct SoaringOptions {
  std::vector<std::string> clouds{"thermal_cloud"};  // the model names it takes for clouds
  std::optional<double> homeAfterSeconds;            // simulated time to head home; none: from the duration
  double safetyHeightFeet = 500.0;                   // above the field at the end of the final glide
  double macCreadyKnots = 2.0;                       // the climb it expects in the next thermal
  bool macCreadyAuto = false;                        // from the climbs it gets, starting from macCreadyKnots
  double deviationNm = 3.0;                          // on a task: off the leg to a cloud, at most, either side
};

// One step of the user's timeline. A step waits for the one before it, then
// fires on the first frame at which all of its conditions hold.
struct Step {
  std::string where;  // "timeline[3]" for the third step, for messages

  // Conditions; a step without any fires at once.
  std::optional<double> atSeconds;       // simulated time has reached this
  std::optional<double> afterSeconds;    // this long after the step before
  std::optional<double> aboveFieldFeet;  // the user is higher than this above the field

  // One user action, or none when the step only changes the pilot.
  enum class Action { kNone, kMenu, kClick, kKey, kCommand, kReset } action = Action::kNone;
  int actionLine = 0;  // where the scenario file names it
  std::string menuTitle, menuItem;
  frame::Tag window = 0, control = 0;
  std::int32_t key = 0, modifiers = 0;
  frame::Tag command = 0;

  PilotMode pilot = PilotMode::kUnchanged;
  std::string towName;               // for station keeping
  std::optional<double> glideKnots;  // for gliding; none: the pilot's own speed
  SoaringOptions soaring;            // for soaring
};

// What a complete flight shows; unset items are not checked.
struct Expectations {
  bool release = false;
  bool tugStopped = false;
  double thermalClimbFeet = 0.0;
  bool needle = false;
  int thermalsUsed = 0;        // different thermals the glider climbed in, at least
  bool landedAtField = false;  // came to rest on the runway of the field
  long thermalsReplaced = 0;   // slots thermara filled anew as the glider moved on, at least
};

// A setting given on the command line (`--set KEY=VALUE`): its key and its
// checked value as written into the host folder's copy.
struct Setting {
  std::string key;
  std::string value;
};

struct Scenario {
  std::filesystem::path file;
  std::string name;
  std::filesystem::path hostFolder;  // the settings and model files, copied before the flight
  // Files written into the copy, relative paths inside it, each checked to stay there.
  std::vector<std::pair<std::filesystem::path, std::string>> hostFiles;
  std::vector<std::string> plugins;  // library names, loaded in this order
  std::vector<InstanceRequest> instances;

  double durationSeconds = 1800.0;
  double frameRate = 60.0;
  double frameJitter = 0.0;  // each frame lasts 1/rate × (1 ± up to this)
  std::uint32_t jitterSeed = 1;
  std::optional<std::int64_t> calendarSeconds;  // the plug-ins' calendar time at the start

  record::GlobeAnchor anchor;  // for the IGC log
  double tileArcSeconds = 60.0;
  host::world::Tile defaultTile;
  std::optional<Land> land;  // laid before the tiles listed, which win over it
  std::vector<TileRow> tiles;
  std::vector<host::world::Airport> airports;
  UserAircraft user;

  std::vector<Step> timeline;
  std::optional<task::Task> task;  // a cross-country flight's
  Expectations expect;

  std::vector<Setting> settings;  // in the order given; the scenario's own already applied
};

// One MacCready setting for every soaring step, fixed in place of "auto":
// `[pilot] mac_cready` in the file, or `--set pilot.mac_cready` over it.
inline void SetMacCready(Scenario& s, double knots) {
  for (Step& step : s.timeline) {
    step.soaring.macCreadyKnots = knots;
    step.soaring.macCreadyAuto = false;
  }
}

}  // namespace simhost::scenario
