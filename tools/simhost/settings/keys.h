// The settings `--set KEY=VALUE` reaches: scenario keys by their path in the
// scenario file, thermara's by the names its manual gives the items of
// Thermara.txt, nimbra's by the key path it looks them up with. One table,
// so `run` and a sweep check a key alike and the manual lists them all.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "tools/simhost/scenario/scenario.h"

namespace simhost::settings {

enum class ValueKind {
  kNumber,  // a decimal number
  kWhole,   // a whole number
  kNames,   // model names separated by spaces, none for an empty value
};

struct Key {
  std::string_view name;  // as given to --set
  ValueKind kind = ValueKind::kNumber;
  double low = 0.0;  // the range a value must lie in; for kNames, the count of names
  double high = 0.0;
  std::string_view unit;
  std::string_view shipped;  // the value without any setting, as the manual gives it
  std::string_view what;
  // A scenario key: sets its field from the checked value.
  void (*intoScenario)(scenario::Scenario&, double) = nullptr;
  int thermalItem = 0;           // a thermara key: its item of Thermara.txt, from 1
  std::string_view weatherPath;  // a nimbra key: "PARAMS:WEATHER:SURFACE_TEMP"
};

// Every key, in the manual's order: the scenario's, thermara's, nimbra's.
std::span<const Key> Keys();

// Null for a name no key has.
const Key* FindKey(std::string_view name);

// "flight.minutes, flight.seconds, …", for a message that refuses a key.
std::string KnownKeys();

// The files in the host folder that the plug-ins' keys are written into.
inline constexpr std::string_view kThermalFile = "modules/pc/Thermara.txt";
inline constexpr std::string_view kWeatherFile = "modules/pc/Nimbra.xml";

}  // namespace simhost::settings
