// Flies a scenario: copies its host folder into the output folder, loads the
// plug-ins, builds the world, runs the user's timeline and the host's pilot
// frame by frame, and records every frame and the moments of the flight.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/time_meter.h"
#include "tools/simhost/record/flight_record.h"
#include "tools/simhost/scenario/scenario.h"

namespace simhost::flight {

struct FlightSettings {
  std::filesystem::path pluginFolder;  // holds <name>.so for each plug-in
  std::filesystem::path outputFolder;  // gets "host-folder", the copy the plug-ins work in
  std::FILE* log = nullptr;            // what happens, as it happens; null for nothing
  double progressSeconds = 30.0;       // a progress line this often
  bool meter = false;                  // meter each plug-in's time per frame
};

struct FlightResult {
  record::FlightRecord record;
  std::vector<std::string> breaches;  // rules of the plug-in contract the host saw broken
  std::vector<std::string> unmet;     // what the scenario expected and the flight did not show
  std::vector<host::TimeMeter::Figures> meter;  // per plug-in, when metered
  bool Complete() const { return breaches.empty() && unmet.empty(); }
};

// The folder inside the output folder that the plug-ins work in.
inline constexpr const char* kHostFolderName = "host-folder";

// Throws scenario::ScenarioError when the scenario cannot be flown as given
// (a plug-in that does not load, an instance no plug-in makes) and
// std::filesystem::filesystem_error when the host folder cannot be copied.
FlightResult Fly(const scenario::Scenario& scenario, const FlightSettings& settings);

}  // namespace simhost::flight
