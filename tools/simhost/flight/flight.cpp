#include "tools/simhost/flight/flight.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <new>
#include <numbers>
#include <optional>
#include <random>

#include "frame/tags.h"
#include "host/host.h"
#include "host/pilot/soaring_pilot.h"
#include "host/pilot/user_pilot.h"
#include "host/platform/library.h"
#include "host/world/geometry.h"
#include "tools/simhost/flight/calendar.h"
#include "tools/simhost/flight/circuit_watch.h"
#include "tools/simhost/flight/climb_watch.h"
#include "tools/simhost/flight/flight_warnings.h"
#include "tools/simhost/flight/host_folder.h"
#include "tools/simhost/flight/offer.h"
#include "tools/simhost/flight/runway.h"
#include "tools/simhost/flight/step_text.h"
#include "tools/simhost/flight/thermal_text.h"
#include "tools/simhost/flight/timeline.h"
#include "tools/simhost/flight/world_builder.h"
#include "tools/simhost/record/igc_log.h"
#include "tools/simhost/record/trace_csv.h"
#include "tools/simhost/report/clock_text.h"
#include "tools/simhost/report/console_text.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/scenario/timeline_check.h"

namespace simhost::flight {
namespace {

using namespace frame::tag;
using record::Moment;
using record::Phase;

// A turn of about 500 ft radius at glide speed: well inside a thermal.
constexpr double kCircleRadiansPerSecond = 0.19;
// The tow readout comes every frame; it is shown this often.
constexpr double kReadoutSeconds = 10.0;
// Weather changes and messages are listed at most once in this much
// simulated time; those in between are counted, not listed.
constexpr double kFoldSeconds = 1.0;
// Distinct host notes kept for the summary; a flood of them is counted.
constexpr std::size_t kNotesKept = 64;
// The column a line's text starts in: after the time and two spaces.
constexpr int kTextColumn = 10;
// What a line of the console holds at most; a longer text is cut short.
using LineBuffer = std::array<char, 512>;

record::MapPoint PointOf(const frame::Position& p) { return {p.x, p.y, p.altitude}; }

record::AircraftSample SampleOf(const host::world::World& world, const host::world::WorldObject& object) {
  return {true,
          PointOf(object.position),
          object.orientation.heading,
          object.orientation.pitch,
          object.orientation.bank,
          object.speedKnots,
          world.HeightAboveGroundFeet(object)};
}

record::WeatherSample WeatherOf(const frame::WeatherRecord& w) {
  return {w.surfaceTemperature, w.dewPoint, w.windDirection, w.windSpeed, w.gustSpeed, w.layerBase, w.layerHeight};
}

// The thermal radius thermara reads from the settings in the host folder.
double SettingsRadiusFeet(host::Host& host) {
  frame::StreamRecord stream{"modules\\pc\\Thermara.txt", "rt"};
  const bool open = host.streams.Open(&stream);
  const double feet = ThermalRadiusFeet(host.streams, open ? &stream : nullptr);
  host.streams.Close(&stream);
  return feet;
}

class FlightRun {
 public:
  FlightRun(const scenario::Scenario& scenario, const FlightSettings& settings)
      : scenario_(scenario),
        settings_(settings),
        host_(HostFolder(scenario, settings)),
        pilot_(host_.world),
        timeline_(scenario.timeline),
        jitter_(scenario.jitterSeed) {
    if (settings.trace != nullptr) trace_.emplace(settings.trace->Stream());
    if (settings.igc != nullptr) {
      igc_.emplace(settings.igc->Stream(), record::IgcHeader{scenario.user.title, SIMHOST_VERSION}, scenario.anchor);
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
  void RecordWeather(double now, const frame::WeatherRecord& weather);
  void RecordNote(double now, const std::string& note);
  void Record(const record::FrameSample& sample);
  record::FrameSample Sample(double frameSeconds) const;
  Phase PhaseNow() const;
  void WatchTheLanding(double now);
  void Log(double at, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void Progress(double now) const;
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

void FlightRun::Log(double at, const char* format, ...) const {
  if (settings_.log == nullptr) return;
  std::fprintf(settings_.log, "%8.1f  ", at);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(settings_.log, format, arguments);
  va_end(arguments);
  std::fputc('\n', settings_.log);
}

void FlightRun::Load() {
  for (std::size_t i = 0; i < scenario_.plugins.size(); ++i) {
    const std::filesystem::path library =
        settings_.pluginFolder / (scenario_.plugins[i] + host::platform::kLibrarySuffix);
    std::string error;
    if (host_.Load(library.string(), &error) == nullptr) {
      StopIfOutOfMemory();
      throw PluginError(error);
    }
  }
  BuildWorld(scenario_, host_.world);
  // A glider in moving air: the scenario's polar, else the trainer's.
  const scenario::PolarSettings given = scenario_.user.polar.value_or(scenario::DefaultPolar());
  const auto& p = given.points;
  const std::optional<host::world::Polar> polar =
      host::world::Polar::FromPoints({{{p[0][0], p[0][1]}, {p[1][0], p[1][1]}, {p[2][0], p[2][1]}}}, given.stallKmh);
  if (!polar) throw scenario::ScenarioError(scenario_.file.string() + ": user.polar: the points do not make a polar");
  host_.world.userFlight.emplace(*polar);
  host_.world.movingAir = true;
  field_ = FieldElevationFeet(scenario_, host_.world);
  if (const host::world::Airport* airport = host_.world.airports.Nearest(scenario_.user.position)) {
    const host::world::RunwayDefinition& runway = airport->runways.front();
    landmark_.where = {(runway.first.position.x + runway.second.position.x) / 2.0,
                       (runway.first.position.y + runway.second.position.y) / 2.0, field_};
    fieldName_ = report::ConsoleText(airport->ident);
    landmark_.name = fieldName_.c_str();
  } else {
    landmark_.where = scenario_.user.position;
  }
  host_.Start();
  // Before anything flies: the timeline's names against what the add-on now
  // offers, unless a service ran out of memory and kept something from it.
  StopIfOutOfMemory();
  scenario::CheckTimeline(scenario_, OfferOf(host_, settings_.hostFolder));
  for (std::size_t i = 0; i < scenario_.instances.size(); ++i) {
    const scenario::InstanceRequest& r = scenario_.instances[i];
    if (host_.CreateInstance(r.kind, r.type, r.parameters) == nullptr) {
      StopIfOutOfMemory();  // the plug-in was refused its record, not the scenario wrong
      throw scenario::ScenarioError(scenario_.file.string() + ": instances[" + std::to_string(i + 1) +
                                    "]: no plug-in made an instance of " + frame::TextOf(r.kind).chars + " " +
                                    frame::TextOf(r.type).chars);
    }
  }
}

// A service that ran out of memory answered a plug-in with a failure of the
// host's own making: what the flight shows after it is not the scenario's.
void FlightRun::StopIfOutOfMemory() const {
  if (host_.ledger.outOfMemory) throw std::bad_alloc();
}

double FlightRun::NextFrameSeconds() {
  const double nominal = 1.0 / scenario_.frameRate;
  if (scenario_.frameJitter == 0.0) return nominal;
  // From the generator's raw output, so every platform jitters alike.
  const double unit = static_cast<double>(jitter_()) / 4294967295.0 * 2.0 - 1.0;
  return nominal * (1.0 + scenario_.frameJitter * unit);
}

void FlightRun::TakeSteps(double now) {
  using Action = scenario::Step::Action;
  host::world::WorldObject& user = host_.world.objects.User();
  while (const scenario::Step* step = timeline_.TakeReady(now, user.position.altitude - field_)) {
    if (step->action != Action::kNone) {
      LineBuffer text;
      Log(now, "user: %s", ActionText(*step, host_, text));
    }
    bool acted = true;
    switch (step->action) {
      case Action::kNone:
        break;
      case Action::kMenu:
        acted = host_.ChooseMenuItem(step->menuTitle, step->menuItem);
        break;
      case Action::kClick:
        acted = host_.ClickControl(step->window, step->control);
        break;
      case Action::kKey:
        acted = host_.PressKey(step->key, step->modifiers);
        break;
      case Action::kCommand:
        acted = host_.PressCommand(step->command);
        break;
      case Action::kReset:
        host_.Reset();
        break;
    }
    // What the host noted while acting (a window file it could not read) comes first.
    for (const std::string& note : host_.ledger.notes) RecordNote(now, note);
    host_.ledger.notes.clear();
    if (!acted) Log(now, "user: ... nothing there to act on (%s)", step->where.c_str());
    if (step->pilot == scenario::PilotMode::kUnchanged) continue;
    LineBuffer pilot;
    Log(now, "pilot: %s", PilotText(*step, pilot));
    seekingThermals_ = false;
    soaring_.reset();
    switch (step->pilot) {
      case scenario::PilotMode::kUnchanged:
      case scenario::PilotMode::kHandsOff:
        pilot_.HandsOff();
        break;
      case scenario::PilotMode::kStationKeeping:
        pilot_.KeepStationBehind(step->towName);
        break;
      case scenario::PilotMode::kGliding:
        pilot_.Glide(step->glideKnots.value_or(host::pilot::UserPilot::kGlideKnots));
        break;
      case scenario::PilotMode::kSoaring:
        pilot_.HandsOff();
        StartSoaring(now, step->soaring);
        break;
      case scenario::PilotMode::kThermals:
        pilot_.Glide();
        seekingThermals_ = true;
        thermalTarget_.reset();
        nextThermalLook_ = now;
        break;
    }
  }
}

// Once a second: circle the nearest thermal reported, if any, else glide on.
void FlightRun::SteerToThermals(double now) {
  if (!seekingThermals_ || now < nextThermalLook_) return;
  nextThermalLook_ = now + 1.0;
  const std::optional<frame::Position> centre = NearestThermal(thermals_, host_.world.objects.User().position);
  if (centre && (!thermalTarget_ || centre->x != thermalTarget_->x || centre->y != thermalTarget_->y)) {
    pilot_.CircleAround(*centre, kCircleRadiansPerSecond / scenario_.frameRate);
    LineBuffer text;
    Log(now, "pilot: flies to the thermal %s", PlaceText(*centre, landmark_, text));
  }
  thermalTarget_ = centre;
}

void FlightRun::StartSoaring(double now, const scenario::SoaringOptions& options) {
  host::pilot::Home home;
  home.fieldElevationFeet = field_;
  const host::world::Airport* airport = host_.world.airports.Nearest(scenario_.user.position);
  if (airport != nullptr) {
    home.runwayFirst = airport->runways.front().first.position;
    home.runwaySecond = airport->runways.front().second.position;
  } else {
    // No field: the glider comes back to where it started and lands there.
    home.runwayFirst = home.runwaySecond = scenario_.user.position;
    home.runwaySecond.x += 50.0;
  }
  host::pilot::SoaringSettings settings;
  settings.cloudModels = options.clouds;
  settings.macCreadyKnots = options.macCreadyKnots;
  settings.safetyHeightFeet = options.safetyHeightFeet;
  settings.homeAfterSeconds = options.homeAfterSeconds;
  settings.flightSeconds = scenario_.durationSeconds;
  if (record_.thermalRadiusFeet > 0.0) settings.thermalRadiusFeet = record_.thermalRadiusFeet;
  soaring_.emplace(host_.world, home, std::move(settings));
  (void)now;
}

// Before each frame: what the soaring pilot reads, and what it chose.
void FlightRun::Soar(double now, double frameSeconds) {
  if (!soaring_) return;
  host::pilot::Instruments in;
  in.simSeconds = now;
  in.frameSeconds = frameSeconds;
  if (hasNeedle_) in.needleFpm = needle_;
  for (std::size_t i = 0; i < thermals_.size(); ++i)
    in.thermals[i] = {thermals_[i].active, thermals_[i].x, thermals_[i].y};
  soaring_->Fly(in);
  if (soaring_->ModeChanged()) Log(now, "pilot: %s", soaring_->LastChange());
}

// What the plug-ins showed and sent this frame. The ledger is emptied as it
// is read, so a long flight does not keep every message.
void FlightRun::ReadLedger(double now) {
  host::Ledger& ledger = host_.ledger;
  for (const std::string& note : ledger.notes) RecordNote(now, note);
  ledger.notes.clear();
  notesFolded_ += ledger.notesDropped;
  ledger.notesDropped = 0;
  for (const std::string& text : ledger.shownMessages) {
    if (lastMessageAt_ && now - *lastMessageAt_ < kFoldSeconds) {
      ++messagesFolded_;
      continue;
    }
    if (messagesFolded_ > 0) Log(now, "(%ld more messages in the second before)", messagesFolded_);
    messagesFolded_ = 0;
    lastMessageAt_ = now;
    // A text of several lines goes on under the first, clear of the time column.
    static constexpr char kLead[] = "message: ";
    LineBuffer shown;
    Log(now, "%s%s", kLead, report::ConsoleText(text, kTextColumn + int(sizeof kLead) - 1, shown));
  }
  ledger.shownMessages.clear();
  for (const host::WeatherChange& change : ledger.weatherChanges) RecordWeather(now, change.weather);
  ledger.weatherChanges.clear();
  // towlane reports its release key when it takes it; a tow that ends
  // without it ended with the rope broken.
  for (const frame::Tag command : ledger.reportedCommands) releaseKeyTaken_ = releaseKeyTaken_ || command == dtch;
  ledger.reportedCommands.clear();
  const host::world::WorldObject& user = host_.world.objects.User();
  for (const host::StatusText& status : ledger.statusTexts) {
    const std::string& text = status.text;
    const bool readout = text.rfind("dist=", 0) == 0 || text.rfind("STOPPED !", 0) == 0;
    if (!readout || now >= nextReadout_) {
      LineBuffer shown;
      Log(now, "status: %s", report::ConsoleText(text, -1, shown));
    }
    if (readout && now >= nextReadout_) nextReadout_ = now + kReadoutSeconds;
    if (!record_.towStart && text.rfind("GLIDER #", 0) == 0 && text.find("ATTACHED") != std::string::npos) {
      record_.towStart = Moment{now, PointOf(user.position)};
      releaseKeyTaken_ = false;  // a key taken before the tow does not release it
    }
    if (record_.towStart && !record_.release && text == "GLIDER DETACHED") {
      record_.release = Moment{now, PointOf(user.position)};
      record_.ropeBroke = !releaseKeyTaken_;
      if (record_.ropeBroke) Log(now, "the rope broke: the glider is off tow without the release key");
    }
  }
  ledger.statusTexts.clear();
  // thermara sends "no thermals" first in every time slice and its centres
  // after it: the last text of a frame is what holds.
  const std::string* lastThermalText = nullptr;
  for (const host::GaugeMessage& m : ledger.messages) {
    if (m.sender == vxlo) {
      hasNeedle_ = true;
      needle_ = m.real;
      ++record_.needleValues;
    } else if (m.sender == thra) {
      lastThermalText = &m.text;
    }
  }
  if (lastThermalText != nullptr && *lastThermalText != thermalText_) {
    thermalText_ = *lastThermalText;
    thermals_ = ReadThermalText(thermalText_);
    LineBuffer shown;
    Log(now, "thermals: %s", ThermalsText(thermals_, landmark_, shown));
  }
  ledger.messages.clear();
}

// The first weather and each change after it, but at most one a second: a
// plug-in that sets the weather every frame would otherwise flood the
// summary and the chart.
void FlightRun::RecordWeather(double now, const frame::WeatherRecord& weather) {
  if (!record_.weather.empty() && now - record_.weather.back().simSeconds < kFoldSeconds) {
    ++record_.weather.back().folded;
    return;
  }
  const record::WeatherSample w = WeatherOf(weather);
  record_.weather.push_back({now, w, 0});
  Log(now, "weather: surface %d, dew point %d, wind %d at %d gusting %d, layer %d ft high %d ft", w.surfaceTemperature,
      w.dewPoint, w.windDirection, w.windSpeed, w.gustSpeed, w.layerBase, w.layerHeight);
}

// Each distinct note is shown once and counted after that.
void FlightRun::RecordNote(double now, const std::string& note) {
  for (record::HostNote& kept : record_.notes) {
    if (kept.text == note) {
      ++kept.count;
      return;
    }
  }
  if (record_.notes.size() == kNotesKept) {
    ++notesFolded_;
    return;
  }
  record_.notes.push_back({now, note, 1});
  LineBuffer shown;
  Log(now, "host: %s", report::ConsoleText(note, kTextColumn + 6, shown));
}

void FlightRun::Record(const record::FrameSample& sample) {
  record_.Keep(sample);
  last_ = sample;
  circuit_.See(sample.tug);
  if (trace_ && (sample.frame - 1) % settings_.traceEvery == 0) {
    trace_->Add(sample);
    settings_.trace->Check();
  }
  if (igc_) {
    igc_->Add(sample);
    settings_.igc->Check();
  }
}

// The tow aircraft's landing and stop, the glider's climbs and its landing,
// seen from the world.
void FlightRun::WatchTheFlight(double now) {
  const host::world::World& world = host_.world;
  const host::world::WorldObject* tug = host_.world.objects.FindByName("GLD1");
  if (record_.release && !record_.tugTouchdown && tug != nullptr && world.HeightAboveGroundFeet(*tug) == 0.0) {
    record_.tugTouchdown = Moment{now, PointOf(tug->position)};
    Log(now, "GLD1 touched down");
  }
  if (record_.tugTouchdown && !record_.tugStopped && tug == nullptr) {
    record_.tugStopped = Moment{now, last_ ? last_->tug.position : record_.tugTouchdown->where};
    Log(now, "GLD1 stopped and was removed");
  }
  const host::world::WorldObject& user = world.objects.User();
  if (record_.release && !record_.userTouchdown && now > record_.release->simSeconds + 1.0 &&
      world.HeightAboveGroundFeet(user) == 0.0) {
    record_.userTouchdown = Moment{now, PointOf(user.position)};
    Log(now, "the glider touched down");
  }
  WatchTheLanding(now);
  if (now < nextClimbLook_) return;
  nextClimbLook_ += 1.0;
  const double altitude = user.position.altitude;
  switch (climbs_->Look(thermals_, user.position, record_.release.has_value())) {
    case ClimbWatch::Event::kEntered: {
      const record::ThermalSample& t = climbs_->Current();
      LineBuffer place;
      Log(now, "in a thermal at %.0f ft, %s", altitude, PlaceText({t.x, t.y, 0.0}, landmark_, place));
      break;
    }
    case ClimbWatch::Event::kLeft:
      Log(now, "out of the thermal at %.0f ft", altitude);
      break;
    case ClimbWatch::Event::kUsed:
      Log(now, "climbing in thermal %d, at %.0f ft", climbs_->ThermalsUsed(), altitude);
      break;
    case ClimbWatch::Event::kNone:
      break;
  }
  record_.bestThermalClimbFeet = climbs_->BestClimbFeet();
  record_.thermalsUsed = climbs_->ThermalsUsed();
}

// The glider at rest after its flight, and whether on the runway it took off
// from: within the runway's length and near its centre line.
void FlightRun::WatchTheLanding(double now) {
  const host::world::World& world = host_.world;
  const host::world::WorldObject& user = world.objects.User();
  if (!record_.userTouchdown || record_.userAtRest || world.StateOf(user) != host::world::kAtRest) return;
  record_.userAtRest = Moment{now, PointOf(user.position)};
  record_.landedAtField = OnRunway(record_.runways, record_.userAtRest->where);
  Log(now, "the glider is at rest %s", record_.landedAtField ? "on the runway" : "off the field");
}

Phase FlightRun::PhaseNow() const {
  const host::world::World& world = host_.world;
  const host::world::WorldObject& user = world.objects.User();
  if (!record_.towStart) return Phase::kOnGround;
  if (!record_.release) return Phase::kTow;
  switch (world.StateOf(user)) {
    case host::world::kAtRest:
      return Phase::kAtRest;
    case host::world::kRolling:
      return Phase::kLandingRoll;
    case host::world::kAirborne:
      break;
  }
  if (soaring_) {
    switch (soaring_->Mode()) {
      case host::pilot::SoaringMode::kCruise:
        return Phase::kCruise;
      case host::pilot::SoaringMode::kCircling:
        return Phase::kCircling;
      case host::pilot::SoaringMode::kFinalGlide:
        return Phase::kFinalGlide;
      case host::pilot::SoaringMode::kCircuit:
      case host::pilot::SoaringMode::kLanding:
        return Phase::kCircuit;
      case host::pilot::SoaringMode::kLandingRoll:
      case host::pilot::SoaringMode::kAtRest:
        break;  // the ground state above says which
    }
  }
  return pilot_.Mode() == host::pilot::UserPilotMode::kCircling ? Phase::kCircling : Phase::kCruise;
}

record::FrameSample FlightRun::Sample(double frameSeconds) const {
  const host::world::World& world = host_.world;
  record::FrameSample s;
  s.frame = host_.ledger.frame;
  s.simSeconds = host_.ledger.simSeconds;
  s.frameSeconds = frameSeconds;
  s.phase = PhaseNow();
  const host::world::Clock& clock = world.clock;
  s.clock = {clock.date.year, clock.date.month, clock.date.day, clock.SecondsOfDay()};
  const host::world::WorldObject& user = world.objects.User();
  s.user = SampleOf(world, user);
  if (frameSeconds > 0.0) {
    const double feet = host::world::HorizontalDistanceFeet(lastUserPosition_, user.position);
    s.user.groundSpeedKnots = feet / frameSeconds / host::world::KnotsToFeetPerSecond(1.0);
    s.user.verticalSpeedFpm = (user.position.altitude - lastUserPosition_.altitude) / frameSeconds * 60.0;
  }
  const host::world::Wind wind = world.AirWind();
  s.windFromDegrees = wind.fromRadians * 180.0 / std::numbers::pi;
  s.windKnots = wind.knots;
  if (const host::world::WorldObject* tug = host_.world.objects.FindByName("GLD1")) s.tug = SampleOf(world, *tug);
  s.hasNeedle = hasNeedle_;
  s.needle = needle_;
  s.thermals = thermals_;
  s.weather = WeatherOf(world.weather);
  return s;
}

void FlightRun::Progress(double now) const {
  const host::world::WorldObject& user = host_.world.objects.User();
  Log(now, "progress: %s  %-13s  altitude %6.0f ft (%+6.0f above the field)  needle %+5.0f",
      report::ClockText(host_.world.clock.SecondsOfDay()).data(), record::PhaseName(PhaseNow()), user.position.altitude,
      user.position.altitude - field_, needle_);
}

std::vector<std::string> FlightRun::Unmet() const {
  std::vector<std::string> unmet;
  const scenario::Expectations& e = scenario_.expect;
  if (e.release && !record_.release) unmet.push_back("the glider was never released");
  if (e.release && record_.release && record_.ropeBroke) {
    unmet.push_back("the rope broke " + std::to_string(std::lround(record_.release->where.altitude - field_)) +
                    " ft above the field: the glider was never released");
  }
  if (e.tugStopped && !record_.tugStopped) unmet.push_back("the tow aircraft never landed and stopped");
  if (record_.bestThermalClimbFeet < e.thermalClimbFeet) {
    unmet.push_back("the best climb in a thermal was " + std::to_string(std::lround(record_.bestThermalClimbFeet)) +
                    " ft, less than " + std::to_string(std::lround(e.thermalClimbFeet)) + " ft");
  }
  if (e.needle && record_.needleValues == 0) unmet.push_back("the needle sent no value");
  if (record_.thermalsUsed < e.thermalsUsed) {
    unmet.push_back("the glider climbed in " + std::to_string(record_.thermalsUsed) +
                    (record_.thermalsUsed == 1 ? " thermal, not " : " thermals, not ") +
                    std::to_string(e.thermalsUsed));
  }
  if (e.landedAtField && !record_.landedAtField) {
    unmet.push_back(record_.userAtRest ? "the glider came to rest off the field" : "the glider did not land and stop");
  }
  return unmet;
}

FlightResult FlightRun::Run() {
  if (scenario_.calendarSeconds) {
    FixCalendar(*scenario_.calendarSeconds);
  } else {
    RealCalendar();
  }
  SetCalendarElapsed(0.0);
  Load();
  StopIfOutOfMemory();
  if (settings_.warnings != nullptr) {
    for (const std::string& warning : FlightWarnings(scenario_)) {
      std::fprintf(settings_.warnings, "simhost: warning: %s\n", warning.c_str());
    }
  }
  record_.scenarioName = scenario_.name;
  record_.fieldElevationFeet = field_;
  record_.thermalRadiusFeet = SettingsRadiusFeet(host_);
  climbs_.emplace(record_.thermalRadiusFeet);
  for (const host::world::Airport& airport : scenario_.airports) {
    for (const host::world::RunwayDefinition& runway : airport.runways) {
      record_.runways.push_back({PointOf(runway.first.position), PointOf(runway.second.position)});
    }
  }
  const double expected = scenario_.durationSeconds * scenario_.frameRate * 1.1 + 16.0;
  record_.samples.reserve(static_cast<std::size_t>(std::min(expected, double{record::FlightRecord::kSampleLimit + 1})));
  lastUserPosition_ = host_.world.objects.User().position;

  if (settings_.started) settings_.started();
  double nextProgress = settings_.progressSeconds;
  if (settings_.meter) host_.timeMeter.Enable();
  bool interrupted = false;
  while (host_.ledger.simSeconds < scenario_.durationSeconds) {
    if (settings_.stop != nullptr && *settings_.stop != 0) {
      interrupted = true;
      break;
    }
    const double now = host_.ledger.simSeconds;
    TakeSteps(now);
    SteerToThermals(now);
    pilot_.Fly();
    SetCalendarElapsed(now);
    const double seconds = NextFrameSeconds();
    Soar(now, seconds);
    host_.Step(seconds);
    const double after = host_.ledger.simSeconds;
    ReadLedger(after);
    WatchTheFlight(after);
    Record(Sample(seconds));
    lastUserPosition_ = host_.world.objects.User().position;
    if (host_.ledger.frame == 1) {
      Log(after, "clock: %s", report::ClockText(host_.world.clock.SecondsOfDay()).data());
    }
    if (after >= nextProgress) {
      Progress(after);
      nextProgress += settings_.progressSeconds;
    }
    StopIfOutOfMemory();
  }
  std::string waiting = timeline_.Waiting(host_.ledger.simSeconds);
  if (!waiting.empty()) Log(host_.ledger.simSeconds, "%s", waiting.c_str());
  host_.Unload();
  StopIfOutOfMemory();
  // What the host noted as the plug-ins ended.
  for (const std::string& note : host_.ledger.notes) RecordNote(host_.ledger.simSeconds, note);
  host_.ledger.notes.clear();
  if (last_) record_.Finish(*last_);
  circuit_.AddTo(record_);
  if (notesFolded_ > 0) record_.notes.push_back({host_.ledger.simSeconds, "more notes, not listed", notesFolded_});
  if (trace_) {
    trace_->Flush();
    settings_.trace->Check();
  }
  if (igc_) {
    igc_->Finish(last_ ? *last_ : Sample(0.0));
    settings_.igc->Check();
  }

  FlightResult result;
  result.breaches = host_.ledger.breaches;
  result.unmet = Unmet();
  result.meter = host_.timeMeter.All();
  result.durationSeconds = scenario_.durationSeconds;
  result.settings = scenario_.settings;
  result.interrupted = interrupted;
  result.waiting = std::move(waiting);
  result.record = std::move(record_);
  return result;
}

}  // namespace

FlightResult Fly(const scenario::Scenario& scenario, const FlightSettings& settings) {
  FlightRun run(scenario, settings);
  return run.Run();
}

}  // namespace simhost::flight
