// The flight as it runs: the host, the pilots, the timeline and the record
// of what happened, frame by frame. Its flying (flight.cpp) and what it
// watches, records and prints (flight_watch.cpp) are apart; nothing outside
// the flight uses this.
#pragma once

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/pilot/soaring_pilot.h"
#include "host/pilot/user_pilot.h"
#include "tools/simhost/flight/circuit_watch.h"
#include "tools/simhost/flight/climb_watch.h"
#include "tools/simhost/flight/flight.h"
#include "tools/simhost/flight/host_folder.h"
#include "tools/simhost/flight/thermal_text.h"
#include "tools/simhost/flight/timeline.h"
#include "tools/simhost/output/run_id.h"
#include "tools/simhost/record/igc_log.h"
#include "tools/simhost/record/trace_csv.h"

namespace simhost::flight {

// What a line of the console holds at most; a longer text is cut short.
using LineBuffer = std::array<char, 512>;

inline record::MapPoint PointOf(const frame::Position& p) { return {p.x, p.y, p.altitude}; }

std::vector<host::pilot::CoursePoint> CourseOf(const task::Task& t, double elevationFeet);

class FlightRun {
 public:
  FlightRun(const scenario::Scenario& scenario, const FlightSettings& settings)
      : scenario_(scenario),
        settings_(settings),
        host_(HostFolder(scenario, settings)),
        pilot_(host_.world),
        timeline_(scenario.timeline),
        jitter_(scenario.jitterSeed) {
    // The map laid along the meridian the flight starts on.
    record_.anchor = scenario.anchor;
    record_.anchor.meridianY = scenario.user.position.y;
    if (settings.trace != nullptr) trace_.emplace(settings.trace->Stream());
    if (settings.igc != nullptr) {
      igc_.emplace(settings.igc->Stream(),
                   record::IgcHeader{scenario.user.title, SIMHOST_VERSION, output::RunId(), scenario.task},
                   record_.anchor);
    }
  }

  FlightResult Run();

 private:
  static std::string HostFolder(const scenario::Scenario& scenario, const FlightSettings& settings) {
    PrepareHostFolder(scenario, settings.hostFolder);
    return settings.hostFolder.string();
  }
  void Load();
  void StopIfOutOfMemory() const;
  double NextFrameSeconds();
  void TakeSteps(double now);
  void SteerToThermals(double now);
  void StartSoaring(double now, const scenario::SoaringOptions& options);
  void Soar(double now, double frameSeconds);
  void ReadLedger(double now);
  void WatchTheFlight(double now);
  void WatchTheThermals(double now, const std::array<record::ThermalSample, 3>& before);
  void RecordWeather(double now, const frame::WeatherRecord& weather);
  void RecordNote(double now, const std::string& note);
  void Record(const record::FrameSample& sample);
  record::FrameSample Sample(double frameSeconds) const;
  record::Phase PhaseNow() const;
  void WatchTheLanding(double now);
  void Log(double at, const char* format, ...) __attribute__((format(printf, 3, 4)));
  void Progress(double now);
  std::vector<std::string> Unmet() const;

  const scenario::Scenario& scenario_;
  const FlightSettings& settings_;
  host::Host host_;
  host::pilot::UserPilot pilot_;
  std::optional<host::pilot::SoaringPilot> soaring_;  // while the soaring pilot flies
  Timeline timeline_;
  std::mt19937 jitter_;
  record::FlightRecord record_;
  std::optional<record::TraceWriter> trace_;
  std::optional<record::IgcWriter> igc_;
  CircuitWatch circuit_;
  std::optional<record::FrameSample> last_;
  double field_ = 0.0;

  bool seekingThermals_ = false;
  std::optional<frame::Position> thermalTarget_;
  double nextThermalLook_ = 0.0;

  std::array<record::ThermalSample, 3> thermals_{};
  std::array<std::optional<std::size_t>, 3> openLives_{};  // each slot's thermal in record_.thermalLives
  std::string thermalText_;
  std::string fieldName_;  // escaped, for the landmark
  Landmark landmark_;
  bool hasNeedle_ = false;
  double needle_ = 0.0;
  double nextReadout_ = 0.0;
  std::optional<double> lastMessageAt_;  // the last message listed, and those folded since
  long messagesFolded_ = 0;
  long notesFolded_ = 0;          // notes beyond those kept
  bool releaseKeyTaken_ = false;  // since the tow started

  std::optional<ClimbWatch> climbs_;  // once the thermal radius is known
  double nextClimbLook_ = 1.0;
  frame::Position lastUserPosition_{};  // a frame ago, for the ground and vertical speeds
};

}  // namespace simhost::flight
