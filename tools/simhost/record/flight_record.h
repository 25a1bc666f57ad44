// What a flown scenario leaves behind: the state of every frame and the
// moments that matter. The trace, the map, the chart and the summary are all
// drawn from it, never from the plug-ins.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "tools/simhost/record/map_units.h"
#include "tools/simhost/task/task.h"

namespace simhost::record {

enum class Phase {
  kOnGround,
  kTow,
  kCruise,
  kCircling,
  kFinalGlide,
  kCircuit,
  kRoundOut,
  kHoldOff,
  kLandingRoll,
  kAtRest
};

// Lower-case words, for the progress line, the trace and the pictures.
const char* PhaseName(Phase phase);

// Horizontal coordinates in arc-seconds (x north, y east), altitude in feet.
struct MapPoint {
  double x = 0.0;
  double y = 0.0;
  double altitude = 0.0;
};

struct AircraftSample {
  bool present = false;
  MapPoint position;
  double headingRadians = 0.0;  // clockwise from north
  double pitchRadians = 0.0;    // negative nose-up
  double bankRadians = 0.0;
  double speedKnots = 0.0;  // the user's airspeed; the tow aircraft's speed
  double heightAboveGroundFeet = 0.0;
  // The user's only: over the ground, and up (negative down).
  double groundSpeedKnots = 0.0;
  double verticalSpeedFpm = 0.0;
};

struct ThermalSample {
  bool active = false;  // thermara reports "0 0" for an empty slot
  double x = 0.0;
  double y = 0.0;
};

struct WeatherSample {
  int surfaceTemperature = 0;
  int dewPoint = 0;
  int windDirection = 0;
  int windSpeed = 0;
  int gustSpeed = 0;
  int layerBase = 0;
  int layerHeight = 0;
};

// The host's clock, which the plug-ins may set.
struct ClockSample {
  int year = 2003;
  int month = 6;
  int day = 21;
  double secondsOfDay = 12 * 3600.0;
};

struct FrameSample {
  long frame = 0;
  double simSeconds = 0.0;    // at the end of the frame
  double frameSeconds = 0.0;  // this frame's duration
  Phase phase = Phase::kOnGround;
  ClockSample clock;  // at the end of the frame
  AircraftSample user;
  AircraftSample tug;  // the tow aircraft, while it exists
  bool hasNeedle = false;
  double needle = 0.0;  // the last value vexilo sent, feet per minute
  std::array<ThermalSample, 3> thermals{};
  WeatherSample weather;
  // The air's movement as the host moves objects in it, which the weather's
  // whole numbers only approximate.
  double windFromDegrees = 0.0;
  double windKnots = 0.0;
};

// A moment of the flight with where the aircraft concerned was.
struct Moment {
  double simSeconds = 0.0;
  MapPoint where;
};

struct RunwaySegment {
  MapPoint first;
  MapPoint second;
};

struct WeatherVariation {
  double simSeconds = 0.0;
  WeatherSample weather;
  long folded = 0;  // changes within the second after this one, not listed
};

// What a note of the host's said, how often, and when first.
struct HostNote {
  double simSeconds = 0.0;
  std::string text;
  long count = 1;
};

// A thermal as the thermal gauge showed it: where it formed, when, and when
// another took its slot (or the slot fell empty).
struct ThermalLife {
  int slot = 0;
  double x = 0.0;  // arc-seconds
  double y = 0.0;
  double formedSeconds = 0.0;
  std::optional<double> replacedSeconds;
};

// Where a flight that could not reach its finish came down.
struct Outlanding {
  std::string fieldName;       // the field the pilot chose, as the scenario names it
  double chosenSeconds = 0.0;  // when it chose it
  MapPoint field;              // the middle of the field's runway
  double finishFeet = 0.0;     // from where the glider came to rest to the finish point
};

// A line the flight printed, as printed but for the time column, cut short
// to the room it has.
struct ConsoleLine {
  double simSeconds = 0.0;
  std::array<char, 512> text{};  // ends with a NUL
};

struct FlightRecord {
  // Read from a recorder's log rather than flown: its clock is the log's,
  // and it holds no wind, console lines or status.
  bool fromLog = false;
  std::string scenarioName;
  double fieldElevationFeet = 0.0;
  // What places are told from: the field's reference point (the middle of
  // its first runway) and its name; none without an airport, the start then.
  std::string fieldName;
  MapPoint fieldPoint;
  double thermalRadiusFeet = 0.0;  // from the thermal settings, for the map's circles
  std::vector<RunwaySegment> runways;
  // The launch's circuit points as laid out from the runway end it uses.
  std::optional<MapPoint> basePoint;
  std::optional<MapPoint> touchdownPoint;
  std::optional<task::Task> task;  // the scenario's, declared in the log and scored
  GlobeAnchor anchor;              // where the flat world lies on the globe, as the IGC log has it

  std::optional<Moment> towStart;  // the attach command
  std::optional<Moment> release;   // the user's glider, off tow
  bool ropeBroke = false;          // off tow with the rope broken, not by the release key
  std::optional<Moment> tugTouchdown;
  std::optional<Moment> tugStopped;     // removed after its roll-out
  std::optional<Moment> userTouchdown;  // the glider back on the ground after release
  std::optional<Moment> userAtRest;     // the glider stopped after its landing roll
  bool landedAtField = false;           // and came to rest on the runway of the field
  double bestThermalClimbFeet = 0.0;
  int thermalsUsed = 0;  // different thermals the glider climbed in
  // Thermals that formed in a slot, and those whose slot another took; the
  // first kThermalLivesKept of them with their history, for the map.
  long thermalsFormed = 0;
  long thermalsReplaced = 0;
  std::vector<ThermalLife> thermalLives;
  static constexpr std::size_t kThermalLivesKept = 1024;
  std::optional<Outlanding> outlanding;  // chosen by the soaring pilot on a task
  bool landedOut = false;                // and came to rest away from the field it took off from
  long needleValues = 0;
  std::vector<WeatherVariation> weather;  // the first setting, then each variation
  std::vector<HostNote> notes;            // about add-on files the host could not use

  long frames = 0;            // every frame flown, kept or not
  double flownSeconds = 0.0;  // at the end of the last frame
  // The frames kept for the pictures: every frame of a flight up to
  // kSampleLimit frames long; in a longer one every second, fourth, ...
  // frame, so that the record stays the same size however long the flight.
  std::vector<FrameSample> samples;
  long sampleStride = 1;

  // 2^17 frames: over 36 minutes at 60 frames per second kept whole.
  static constexpr std::size_t kSampleLimit = std::size_t{1} << 17;

  // The flight thinned for the replay: the first frame that ends at or after
  // each whole second (every second, fourth, ... second past kTrackLimit
  // seconds), and the last frame.
  std::vector<FrameSample> track;
  double trackSeconds = 1.0;                                        // between two kept frames
  static constexpr std::size_t kTrackLimit = std::size_t{1} << 17;  // over 36 hours

  // Every line the flight printed, kept whether or not it went to a
  // terminal: the first kConsoleLinesKept, the rest counted.
  std::vector<ConsoleLine> console;
  long consoleDropped = 0;
  static constexpr std::size_t kConsoleLinesKept = 4096;
  // The next line's room, or null, the line counted, once the record is full.
  ConsoleLine* NewConsoleLine(double simSeconds);

  // Room for the samples of a flight of about that many frames, up to the
  // most it keeps, in memory taken whole before the flight: a long flight's
  // record is tens of megabytes, and page by page the first touch of each
  // page would cost more than what is written there. The track and the
  // console take theirs too.
  void ReserveFor(double expectedFrames, double expectedSeconds);
  // Counts the frame and keeps it when its turn has come.
  void Keep(const FrameSample& sample);
  // Keeps the last frame too, so the pictures end where the flight did.
  void Finish(const FrameSample& last);

 private:
  void KeepOnTrack(const FrameSample& sample);
  double NextTrackSeconds(const FrameSample& after) const;

  double nextTrackSeconds_ = 0.0;  // when the track takes its next frame
};

}  // namespace simhost::record
