/*
 * Holds the table of settings that can be given by name, built at compile time. A row is made by
 * one of three helpers, which differ in the destination they fill in: a function that stores the
 * value in a Scenario, an item number, or a key path. Base sets the fields they share. Lookups
 * walk the table in its own order and hand out views or pointers into it, valid for as long as the
 * program runs. The table holds the ranges but does not enforce them, so a value must be checked
 * before a row's function gets it.
 */
#include "tools/simhost/settings/keys.h"

#include <array>
#include <cstdint>
#include <limits>
#include <numbers>

namespace simhost::settings {
namespace {

using scenario::Scenario;

// Separate from the constant of the same name in values.h, so the two have to be changed together
// or the ranges drift apart.
constexpr double kHuge = 1e9;  // as the scenario reader bounds a position
// 2147483647, which a double holds exactly; as a calendar time it is reached in January 2038.
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();

// Leaves the three destination fields at their defaults (null function, item 0, empty path), so
// the one a helper then fills in tells where the key belongs. The two bounds share a type, as do
// the three texts after them, so the compiler does not notice arguments given in the wrong order.
constexpr Key Base(std::string_view name, ValueKind kind, double low, double high, std::string_view unit,
                   std::string_view shipped, std::string_view what) {
  Key key;
  key.name = name;
  key.kind = kind;
  key.low = low;
  key.high = high;
  key.unit = unit;
  key.shipped = shipped;
  key.what = what;
  return key;
}

// The scenario keys' ranges are those the scenario reader checks.
constexpr Key ScenarioKey(std::string_view name, ValueKind kind, double low, double high, std::string_view unit,
                          std::string_view shipped, std::string_view what, void (*into)(Scenario&, double)) {
  Key key = Base(name, kind, low, high, unit, shipped, what);
  // A lambda without captures converts to this plain function pointer, which is what lets the row
  // be a constant. One that captures anything would not compile here.
  key.intoScenario = into;
  return key;
}

// The item is the value's place in Thermara.txt counted from 1, matching the order of
// kShippedThermalText: item 3 is the third line, 5330. Zero is the default that marks a key of
// another kind, so no row may use it.
constexpr Key ThermalKey(int item, std::string_view name, ValueKind kind, double low, double high,
                         std::string_view unit, std::string_view shipped, std::string_view what) {
  Key key = Base(name, kind, low, high, unit, shipped, what);
  key.thermalItem = item;
  return key;
}

constexpr std::string_view kWeatherPrefix = "nimbra.";

// The name given must start with kWeatherPrefix, because its length is cut off unchecked to get
// the path: "nimbra.PARAMS:TIME_HOUR" loses seven characters and leaves "PARAMS:TIME_HOUR". The
// path is a view into the name, which is a string literal and so outlives the table.
constexpr Key WeatherKey(std::string_view name, ValueKind kind, double low, double high, std::string_view unit,
                         std::string_view shipped, std::string_view what) {
  Key key = Base(name, kind, low, high, unit, shipped, what);
  key.weatherPath = name.substr(kWeatherPrefix.size());
  return key;
}

// The array's size follows from its rows, so a new key needs only a new row. The functions convert
// units but check nothing: flight.minutes of 90 stores 5400 seconds, and user.heading of 90 stores
// about 1.5708 radians. Both flight keys write durationSeconds, so the one applied later wins, and
// their upper bounds agree, 1e6 minutes being 6e7 seconds. The bounds also keep the casts defined:
// jitter_seed stops at 4294967295, the largest std::uint32_t, since converting a larger double to
// that type is undefined behaviour.
constexpr std::array kKeys{
    ScenarioKey("flight.minutes", ValueKind::kNumber, 0.0, 1e6, "minutes", "the scenario's",
                "simulated time flown (or flight.seconds)",
                [](Scenario& s, double v) { s.durationSeconds = 60.0 * v; }),
    ScenarioKey("flight.seconds", ValueKind::kNumber, 0.0, 6e7, "seconds", "the scenario's",
                "simulated time flown (or flight.minutes)", [](Scenario& s, double v) { s.durationSeconds = v; }),
    ScenarioKey("flight.frame_rate", ValueKind::kNumber, 1.0, 1000.0, "frames per second", "60",
                "how often the host steps the world and calls the plug-ins",
                [](Scenario& s, double v) { s.frameRate = v; }),
    ScenarioKey("flight.frame_jitter", ValueKind::kNumber, 0.0, 0.9, "share of a frame", "0",
                "each frame lasts 1/rate x (1 +- up to this)", [](Scenario& s, double v) { s.frameJitter = v; }),
    ScenarioKey("flight.jitter_seed", ValueKind::kWhole, 0.0, 4294967295.0, "", "1", "seed of the frame-time jitter",
                [](Scenario& s, double v) { s.jitterSeed = static_cast<std::uint32_t>(v); }),
    ScenarioKey("flight.calendar_time", ValueKind::kWhole, 0.0, kInt32Max, "seconds since 1970", "the real calendar",
                "calendar time at the start, which seeds the plug-ins' random draws",
                [](Scenario& s, double v) { s.calendarSeconds = static_cast<std::int64_t>(v); }),
    ScenarioKey("world.latitude", ValueKind::kNumber, -80.0, 80.0, "degrees north", "the scenario's",
                "where the flat world lies on the globe, for the IGC log",
                [](Scenario& s, double v) { s.anchor.latitude = v; }),
    ScenarioKey("world.longitude", ValueKind::kNumber, -180.0, 180.0, "degrees east", "the scenario's",
                "where the flat world lies on the globe, for the IGC log",
                [](Scenario& s, double v) { s.anchor.longitude = v; }),
    ScenarioKey("world.utc_offset_hours", ValueKind::kNumber, -12.0, 14.0, "hours", "an hour each 15° of longitude",
                "the local time less UTC, for the IGC log's times",
                [](Scenario& s, double v) { s.anchor.utcOffsetHours = v; }),
    ScenarioKey("user.x", ValueKind::kNumber, -kHuge, kHuge, "arc-seconds", "the scenario's",
                "the glider's position at the start, north", [](Scenario& s, double v) { s.user.position.x = v; }),
    ScenarioKey("user.y", ValueKind::kNumber, -kHuge, kHuge, "arc-seconds", "the scenario's",
                "the glider's position at the start, east", [](Scenario& s, double v) { s.user.position.y = v; }),
    ScenarioKey("user.altitude", ValueKind::kNumber, -kHuge, kHuge, "feet", "the scenario's",
                "the glider's altitude at the start", [](Scenario& s, double v) { s.user.position.altitude = v; }),
    ScenarioKey("user.heading", ValueKind::kNumber, 0.0, 360.0, "degrees", "the scenario's",
                "the glider's heading at the start, clockwise from north",
                [](Scenario& s, double v) { s.user.headingRadians = v * std::numbers::pi / 180.0; }),
    ScenarioKey("user.speed", ValueKind::kNumber, 0.0, 1000.0, "knots", "the scenario's",
                "the glider's speed at the start", [](Scenario& s, double v) { s.user.speedKnots = v; }),
    ScenarioKey("pilot.mac_cready", ValueKind::kNumber, 0.0, 10.0, "knots", "the timeline's",
                "the climb every soaring step expects in the next thermal, fixed in place of \"auto\"",
                [](Scenario& s, double v) { SetMacCready(s, v); }),

    // Wider than any thermal a glider meets, and a reference temperature
    // never 0, which thermara divides by.
    ThermalKey(1, "thermara.lift", ValueKind::kNumber, 0.0, 10.0, "feet per frame", "0.15",
               "how fast a thermal lifts at the reference temperature"),
    ThermalKey(2, "thermara.reference_temperature", ValueKind::kNumber, 1.0, 200.0, "degrees F", "75",
               "the surface temperature at which the lift is thermara.lift"),
    ThermalKey(3, "thermara.ceiling_base", ValueKind::kWhole, 0.0, 100000.0, "feet", "5330",
               "a new thermal's ceiling, 1.066 times it at the reference temperature"),
    ThermalKey(4, "thermara.radius", ValueKind::kNumber, 0.0, 50.0, "nautical miles", "0.5",
               "the size of every thermal"),
    ThermalKey(5, "thermara.markers", ValueKind::kNames, 0.0, 100.0, "model names, separated by spaces",
               "thermal_cloud thermal_ring",
               "the models shown at each thermal (items 5 on: the count, then the names); empty for none"),

    // nimbra range-checks nothing; these keep to what the weather can mean.
    WeatherKey("nimbra.PARAMS:TIME_HOUR", ValueKind::kWhole, 0.0, 23.0, "hour", "13",
               "the clock is set to this hour on the first frame"),
    WeatherKey("nimbra.PARAMS:METEO_TIMER_SEC", ValueKind::kNumber, 1.0, 86400.0, "seconds", "600",
               "how often the weather varies"),
    WeatherKey("nimbra.PARAMS:WEATHER:VISIBILITY", ValueKind::kNumber, 0.0, 100000.0, "the simulator's visibility unit",
               "45", "visibility, never varied"),
    WeatherKey("nimbra.PARAMS:WEATHER:ALTIMETER", ValueKind::kNumber, 25.0, 35.0, "inches of mercury", "29.92",
               "altimeter setting, never varied"),
    WeatherKey("nimbra.PARAMS:WEATHER:SURFACE_TEMP", ValueKind::kWhole, -60.0, 140.0, "degrees F", "75",
               "surface temperature, which drives the thermals"),
    WeatherKey("nimbra.PARAMS:WEATHER:DEW_POINT_TEMP", ValueKind::kWhole, -80.0, 140.0, "degrees F", "41", "dew point"),
    WeatherKey("nimbra.PARAMS:WEATHER:LAYER_ACTIVE", ValueKind::kWhole, 0.0, 1.0, "1 or 0", "1",
               "whether the cloud layer is in force"),
    WeatherKey("nimbra.PARAMS:WEATHER:LAYER_TYPE", ValueKind::kWhole, 0.0, 255.0, "the simulator's layer type", "4",
               "the cloud layer's type"),
    WeatherKey("nimbra.PARAMS:WEATHER:LAYER_ALT", ValueKind::kWhole, 0.0, 60000.0, "feet", "7500",
               "the cloud layer's base"),
    WeatherKey("nimbra.PARAMS:WEATHER:LAYER_HEIGHT", ValueKind::kWhole, 0.0, 60000.0, "feet", "2000",
               "the cloud layer's thickness"),
    WeatherKey("nimbra.PARAMS:WEATHER:WIND_FLUCTUATES", ValueKind::kWhole, 0.0, 1.0, "1 or 0", "1",
               "the simulator's wind fluctuation switch"),
};

}  // namespace

// The span refers to the static table, so nothing is copied and callers may keep pointers to its
// rows.
std::span<const Key> Keys() { return kKeys; }

// Compares the whole name, case included, so "Flight.Minutes" is not found. The first match is
// returned, which means that a second row with the same name could never be reached.
const Key* FindKey(std::string_view name) {
  for (const Key& key : kKeys) {
    // The loop variable has to stay a reference: the address returned is then the table's row, not
    // that of a copy that ends with the loop.
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::string KnownKeys() {
  std::string list;
  for (const Key& key : kKeys) {
    // The separator goes before each name but the first, so the list has no trailing comma.
    if (!list.empty()) list += ", ";
    list += key.name;
  }
  return list;
}

}  // namespace simhost::settings
