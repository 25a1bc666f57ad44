// Flies a scenario: copies its host folder into the output folder, loads the
// plug-ins, builds the world, runs the user's timeline and the host's pilot
// frame by frame, and records every frame and the moments of the flight.
#pragma once

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/time_meter.h"
#include "tools/simhost/output/output_file.h"
#include "tools/simhost/record/flight_record.h"
#include "tools/simhost/scenario/scenario.h"

namespace simhost::flight {

struct FlightSettings {
  std::filesystem::path pluginFolder;   // holds <name>.so for each plug-in
  std::filesystem::path hostFolder;     // an empty folder for the copy the plug-ins work in
  std::FILE* log = nullptr;             // what happens, as it happens; null for nothing
  std::FILE* warnings = nullptr;        // what makes the flight mean less than it seems, before it flies
  double progressSeconds = 30.0;        // a progress line this often
  bool meter = false;                   // meter each plug-in's time per frame
  output::OutputFile* trace = nullptr;  // gets the trace as the flight goes; null for none
  output::OutputFile* igc = nullptr;    // gets the IGC log as the flight goes; null for none
  long traceEvery = 1;                  // a row for the first frame and every this many after it
  // Called once the plug-ins are loaded and the scenario checked against them, before the first frame.
  std::function<void()> started;
  // Set (by a signal handler) to end the flight after the frame being flown.
  const volatile std::sig_atomic_t* stop = nullptr;
};

struct FlightResult {
  record::FlightRecord record;
  std::vector<std::string> breaches;            // rules of the plug-in contract the host saw broken
  std::vector<std::string> unmet;               // what the scenario expected and the flight did not show
  std::vector<host::TimeMeter::Figures> meter;  // per plug-in, when metered
  double durationSeconds = 0.0;                 // what the scenario asked for
  std::vector<scenario::Setting> settings;      // given on the command line, in order
  bool interrupted = false;                     // stopped before its end
  std::string waiting;                          // the timeline step the flight ended waiting for; empty for none
  bool Complete() const { return breaches.empty() && unmet.empty() && !interrupted; }
};

// A plug-in library that is there but cannot be loaded.
class PluginError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The folder inside the output folder that the plug-ins work in.
inline constexpr const char* kHostFolderName = "host-folder";

// Throws PluginError for a plug-in that does not load,
// scenario::ScenarioError for an instance no plug-in makes,
// std::filesystem::filesystem_error when the host folder cannot be copied,
// output::OutputError when a write of the copy or the trace fails, and
// std::bad_alloc when the host runs out of memory, in a service too.
FlightResult Fly(const scenario::Scenario& scenario, const FlightSettings& settings);

}  // namespace simhost::flight
