/*
 * Flies one scenario from start to finish: Fly makes a FlightRun, and its Run loads the plug-ins
 * and the world, steps the host frame by frame, and gathers the record and the expectations that
 * were missed. In each frame the timeline's steps and the pilots act first, then the host
 * advances, then the outcome is read back and recorded. The host's ledger ties these together: it
 * holds the simulated time that drives the loop, the notes and breaches, and the out-of-memory
 * flag that ends a flight by exception. Loading has to come before anything else that reads the
 * host, and unloading before the record is closed, because plug-ins can still cause notes as they
 * end.
 */
#include "tools/simhost/flight/flight.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "frame/tags.h"
#include "host/platform/library.h"
#include "host/world/geometry.h"
#include "tools/simhost/flight/calendar.h"
#include "tools/simhost/flight/flight_run.h"
#include "tools/simhost/flight/flight_warnings.h"
#include "tools/simhost/flight/offer.h"
#include "tools/simhost/flight/runway.h"
#include "tools/simhost/flight/step_text.h"
#include "tools/simhost/flight/world_builder.h"
#include "tools/simhost/report/clock_text.h"
#include "tools/simhost/report/console_text.h"
#include "tools/simhost/scenario/scenario_file.h"
#include "tools/simhost/scenario/timeline_check.h"

namespace simhost::flight {
namespace {

using namespace frame::tag;

// A turn of about 500 ft radius at glide speed: well inside a thermal.
constexpr double kCircleRadiansPerSecond = 0.19;

// The thermal radius thermara reads from the settings in the host folder.
double SettingsRadiusFeet(host::Host& host) {
  frame::StreamRecord stream{"modules\\pc\\Thermara.txt", "rt"};
  // A settings file that does not open is handed on as null, so ThermalRadiusFeet has to answer
  // without one; the stream is closed in either case.
  const bool open = host.streams.Open(&stream);
  const double feet = ThermalRadiusFeet(host.streams, open ? &stream : nullptr);
  host.streams.Close(&stream);
  return feet;
}

}  // namespace

// Leaves by exception when the flight cannot begin: PluginError for a library that does not load,
// ScenarioError for a fault in the scenario, bad_alloc when the host ran out of memory. The order
// matters: the world is complete before the host starts, and the timeline is checked and the
// instances are made only after it has started.
void FlightRun::Load() {
  for (std::size_t i = 0; i < scenario_.plugins.size(); ++i) {
    const std::filesystem::path library =
        settings_.pluginFolder / (scenario_.plugins[i] + host::platform::kLibrarySuffix);
    std::string error;
    // Memory is checked before the plug-in is blamed, as a library may fail to load only because
    // the host could not serve it.
    if (host_.Load(library.string(), &error) == nullptr) {
      StopIfOutOfMemory();
      throw PluginError(error);
    }
  }
  BuildWorld(scenario_, host_.world);
  // A glider in moving air: the scenario's polar, else the trainer's.
  const scenario::PolarSettings given = scenario_.user.polar.value_or(scenario::DefaultPolar());
  const auto& p = given.points;
  // The three points go over as pairs in the scenario's order. FromPoints answers with nothing
  // when no polar fits them, which is reported as the scenario's error.
  const std::optional<host::world::Polar> polar =
      host::world::Polar::FromPoints({{{p[0][0], p[0][1]}, {p[1][0], p[1][1]}, {p[2][0], p[2][1]}}}, given.stallKmh);
  if (!polar) throw scenario::ScenarioError(scenario_.file.string() + ": user.polar: the points do not make a polar");
  host_.world.userFlight.emplace(*polar);
  host_.world.movingAir = true;
  // The zero for heights in the rest of the flight: the timeline's height conditions, the soaring
  // pilot's home and the rope-break message are all measured from it.
  field_ = FieldElevationFeet(scenario_, host_.world);
  if (const host::world::Airport* airport = host_.world.airports.Nearest(scenario_.user.position)) {
    const host::world::RunwayDefinition& runway = airport->runways.front();
    // The landmark is the middle of the first runway, so ends at x = 100 and x = 300 give 200.
    // front() needs the airport to have at least one runway.
    landmark_.where = {(runway.first.position.x + runway.second.position.x) / 2.0,
                       (runway.first.position.y + runway.second.position.y) / 2.0, field_};
    fieldName_ = report::ConsoleText(airport->ident);
    // The characters belong to fieldName_, so changing that string later would invalidate this
    // pointer. The record gets the ident itself, not its console form.
    landmark_.name = fieldName_.c_str();
    record_.fieldName = airport->ident;
  } else {
    landmark_.where = scenario_.user.position;
  }
  record_.fieldPoint = PointOf(landmark_.where);
  host_.Start();
  // Before anything flies: the timeline's names against what the add-on now
  // offers, unless a service ran out of memory and kept something from it.
  StopIfOutOfMemory();
  scenario::CheckTimeline(scenario_, OfferOf(host_, settings_.hostFolder));
  for (std::size_t i = 0; i < scenario_.instances.size(); ++i) {
    const scenario::InstanceRequest& r = scenario_.instances[i];
    if (host_.CreateInstance(r.kind, r.type, r.parameters) == nullptr) {
      StopIfOutOfMemory();  // the plug-in was refused its record, not the scenario wrong
      // The message counts instances from one: the first in the list, i = 0, is reported as
      // instances[1].
      throw scenario::ScenarioError(scenario_.file.string() + ": instances[" + std::to_string(i + 1) +
                                    "]: no plug-in made an instance of " + frame::TextOf(r.kind).chars + " " +
                                    frame::TextOf(r.type).chars);
    }
  }
}

// A service that ran out of memory answered a plug-in with a failure of the
// host's own making: what the flight shows after it is not the scenario's.
void FlightRun::StopIfOutOfMemory() const {
  // The flag is looked at after loading, after the start, after every frame and after unloading,
  // so that a failure caused by the host does not pass for a result of the flight.
  if (host_.ledger.outOfMemory) throw std::bad_alloc();
}

double FlightRun::NextFrameSeconds() {
  const double nominal = 1.0 / scenario_.frameRate;
  // Without jitter no number is drawn from the generator and every frame has the same length.
  if (scenario_.frameJitter == 0.0) return nominal;
  // From the generator's raw output, so every platform jitters alike.
  const double unit = static_cast<double>(jitter_()) / 4294967295.0 * 2.0 - 1.0;
  // With 20 frames a second and a jitter of 0.2 the nominal frame is 0.05 s. A raw output of 0
  // gives unit -1 and 0.04 s, the largest 32-bit output gives +1 and 0.06 s. The jitter has to
  // stay below 1 for each frame to have a positive length.
  return nominal * (1.0 + scenario_.frameJitter * unit);
}

// Carries out each timeline step that is due at this time and height above the field. Several may
// fall due in one frame, and the height is read again for each. A step can hold both an action and
// a change of pilot; the action comes first.
void FlightRun::TakeSteps(double now) {
  using Action = scenario::Step::Action;
  host::world::WorldObject& user = host_.world.objects.User();
  while (const scenario::Step* step = timeline_.TakeReady(now, user.position.altitude - field_)) {
    if (step->action != Action::kNone) {
      LineBuffer text;
      // Logged before acting, so that whatever the action brings about follows it in the log.
      Log(now, "user: %s", ActionText(*step, host_, text));
    }
    // Stays true for kNone and kReset, which have no target that could be missing.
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
    // Emptied once recorded, so that no note is written twice.
    host_.ledger.notes.clear();
    if (!acted) Log(now, "user: ... nothing there to act on (%s)", step->where.c_str());
    // A step that does not mention the pilot ends here and leaves a running soaring flight or
    // thermal search as it is.
    if (step->pilot == scenario::PilotMode::kUnchanged) continue;
    LineBuffer pilot;
    Log(now, "pilot: %s", PilotText(*step, pilot));
    // Both are dropped before the new mode is set up, so two modes do not steer at once; the cases
    // below switch on again what they need.
    seekingThermals_ = false;
    soaring_.reset();
    switch (step->pilot) {
      // kUnchanged has already left through the continue above and is listed to cover the
      // enumeration.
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
        // Run calls pilot_.Fly() every frame whatever the mode, so this pilot lets go before the
        // soaring one takes over.
        pilot_.HandsOff();
        StartSoaring(now, step->soaring);
        break;
      case scenario::PilotMode::kThermals:
        pilot_.Glide();
        seekingThermals_ = true;
        // With no target, the first thermal found counts as new. Setting the next look to now lets
        // SteerToThermals, which Run calls right after this with the same time, look in this very
        // frame.
        thermalTarget_.reset();
        nextThermalLook_ = now;
        break;
    }
  }
}

// Once a second: circle the nearest thermal reported, if any, else glide on.
void FlightRun::SteerToThermals(double now) {
  if (!seekingThermals_ || now < nextThermalLook_) return;
  // Counted from this look, not from when it was due: a look at 10.03 s puts the next at 11.03 s
  // or the first frame after.
  nextThermalLook_ = now + 1.0;
  const std::optional<frame::Position> centre = NearestThermal(thermals_, host_.world.objects.User().position);
  // The pilot gets a new order only when the centre differs, compared exactly, so the turn is not
  // ordered afresh every second.
  if (centre && (!thermalTarget_ || centre->x != thermalTarget_->x || centre->y != thermalTarget_->y)) {
    // The turn is given per frame: at 20 frames a second, 0.19 / 20 = 0.0095 radians. It uses the
    // nominal frame rate and leaves jitter out.
    pilot_.CircleAround(*centre, kCircleRadiansPerSecond / scenario_.frameRate);
    LineBuffer text;
    Log(now, "pilot: flies to the thermal %s", PlaceText(*centre, landmark_, text));
  }
  // When no thermal is reported the pilot keeps its last order but the target is forgotten, so the
  // same centre reported again is logged and flown to anew.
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
    // Sets the two ends apart along x, as a runway whose ends coincide would have no direction: a
    // start at x = 100 gives ends at 100 and 150.
    home.runwaySecond.x += 50.0;
  }
  host::pilot::SoaringSettings settings;
  settings.cloudModels = options.clouds;
  settings.macCreadyKnots = options.macCreadyKnots;
  settings.macCreadyAuto = options.macCreadyAuto;
  settings.safetyHeightFeet = options.safetyHeightFeet;
  settings.homeAfterSeconds = options.homeAfterSeconds;
  settings.flightSeconds = scenario_.durationSeconds;
  // A radius that is zero or negative is not passed on, and the pilot's own default stands. Run
  // fills the record's value in before the first frame, hence before any step can start soaring.
  if (record_.thermalRadiusFeet > 0.0) settings.thermalRadiusFeet = record_.thermalRadiusFeet;
  if (scenario_.task) {
    settings.course = CourseOf(*scenario_.task, field_);
    // The scenario gives the deviation in nautical miles and the pilot takes feet: 2 NM become
    // about 12,152 ft.
    settings.deviationFeet = options.deviationNm * host::world::kFeetPerNauticalMile;
    // Fields to land out on are offered only when there is a task. Each airport contributes its
    // first runway, with the altitude of that runway's first end as the field's elevation.
    for (const host::world::Airport& a : scenario_.airports) {
      const host::world::RunwayDefinition& runway = a.runways.front();
      settings.fields.push_back(
          {a.ident, {runway.first.position, runway.second.position, runway.first.position.altitude}});
    }
  }
  soaring_.emplace(host_.world, home, std::move(settings));
  (void)now;
}

// The task as the soaring pilot flies it: each place at the field's elevation.
std::vector<host::pilot::CoursePoint> CourseOf(const task::Task& t, double elevationFeet) {
  using Zone = host::pilot::CoursePoint::Zone;
  // The order is the order of flying: start, turnpoints as listed, finish, so a task with two
  // turnpoints gives four course points.
  std::vector<host::pilot::CoursePoint> course;
  const auto add = [&](const task::TaskPoint& p) {
    // Any zone that is neither a line nor a sector is flown as a cylinder.
    const Zone zone = p.zone == task::ZoneKind::kLine     ? Zone::kLine
                      : p.zone == task::ZoneKind::kSector ? Zone::kSector
                                                          : Zone::kCylinder;
    course.push_back({p.name, {p.x, p.y, elevationFeet}, zone, p.radiusFeet});
  };
  add(t.start);
  for (const task::TaskPoint& p : t.turnpoints) add(p);
  add(t.finish);
  return course;
}

// Before each frame: what the soaring pilot reads, and what it chose.
void FlightRun::Soar(double now, double frameSeconds) {
  // An empty soaring_ means another mode is flying. `frameSeconds` is the length the host is about
  // to step, so the pilot reckons with the frame that really follows.
  if (!soaring_) return;
  host::pilot::Instruments in;
  in.simSeconds = now;
  in.frameSeconds = frameSeconds;
  // Left unset when there is no needle, so that a missing reading is not taken for a reading of
  // zero.
  if (hasNeedle_) in.needleFpm = needle_;
  for (std::size_t i = 0; i < thermals_.size(); ++i)
    in.thermals[i] = {thermals_[i].active, thermals_[i].x, thermals_[i].y};
  soaring_->Fly(in);
  if (soaring_->CourseNews()) Log(now, "pilot: %s", soaring_->LastCourseNews());
  if (soaring_->ModeChanged()) Log(now, "pilot: %s", soaring_->LastChange());
  // Just the first field chosen is recorded, with the time of the choice and the middle of its
  // runway; later choices leave that entry alone.
  if (const host::pilot::LandingField* field = soaring_->Outlanding(); field != nullptr && !record_.outlanding) {
    const host::pilot::Home& h = field->home;
    record_.outlanding = record::Outlanding{field->name, now,
                                            PointOf({(h.runwayFirst.x + h.runwaySecond.x) / 2.0,
                                                     (h.runwayFirst.y + h.runwaySecond.y) / 2.0, h.fieldElevationFeet}),
                                            0.0};
  }
}

// Compares the finished record with what the scenario expects and gives one sentence for each
// miss; an empty list means that everything was met. It reads record_, so Run calls it before
// moving the record into the result.
std::vector<std::string> FlightRun::Unmet() const {
  std::vector<std::string> unmet;
  const scenario::Expectations& e = scenario_.expect;
  if (e.release && !record_.release) unmet.push_back("the glider was never released");
  // A broken rope also leaves a release in the record, but it does not meet the expectation. The
  // height is above the field: a break at 1,450 ft over a field at 450 ft reads 1000 ft.
  if (e.release && record_.release && record_.ropeBroke) {
    unmet.push_back("the rope broke " + std::to_string(std::lround(record_.release->where.altitude - field_)) +
                    " ft above the field: the glider was never released");
  }
  if (e.tugStopped && !record_.tugStopped) unmet.push_back("the tow aircraft never landed and stopped");
  // Reaching the figure exactly is enough. The comparison is made before rounding, so 299.6 ft
  // against 300 ft is a miss.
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
  if (record_.thermalsReplaced < e.thermalsReplaced) {
    unmet.push_back(std::to_string(record_.thermalsReplaced) + " thermals replaced, not " +
                    std::to_string(e.thermalsReplaced));
  }
  if (e.landedAtField && !record_.landedAtField) {
    unmet.push_back(record_.userAtRest ? "the glider came to rest off the field" : "the glider did not land and stop");
  }
  return unmet;
}

FlightResult FlightRun::Run() {
  // Done before Load, so that a plug-in reading the time while it loads already gets the right
  // calendar. Both branches are needed because the calendar is shared by the whole process, and
  // one fixed for an earlier flight would otherwise carry over.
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
  record_.task = scenario_.task;
  climbs_.emplace(record_.thermalRadiusFeet);
  record_.thermalLives.reserve(record::FlightRecord::kThermalLivesKept);
  for (const host::world::Airport& airport : scenario_.airports) {
    for (const host::world::RunwayDefinition& runway : airport.runways) {
      record_.runways.push_back({PointOf(runway.first.position), PointOf(runway.second.position)});
    }
  }
  // Room for the frames with a tenth and 16 to spare, since jitter can make more of them than the
  // nominal rate: 600 s at 20 frames a second gives 13,216.
  record_.ReserveFor(scenario_.durationSeconds * scenario_.frameRate * 1.1 + 16.0, scenario_.durationSeconds);
  lastUserPosition_ = host_.world.objects.User().position;

  // Reached only once loading has succeeded; a flight that cannot begin throws before this call.
  if (settings_.started) settings_.started();
  double nextProgress = settings_.progressSeconds;
  if (settings_.meter) host_.timeMeter.Enable();
  bool interrupted = false;
  // Tested before each frame, so the last one may end past the duration: from 59.98 s a frame of
  // 0.05 s ends at 60.03 s of a 60 s flight.
  while (host_.ledger.simSeconds < scenario_.durationSeconds) {
    // Looked at between frames, so a stop never cuts one in half. The loop is left by break, not
    // by return, and what was flown still goes through unloading and the closing of the record.
    if (settings_.stop != nullptr && *settings_.stop != 0) {
      interrupted = true;
      break;
    }
    const double now = host_.ledger.simSeconds;
    TakeSteps(now);
    SteerToThermals(now);
    pilot_.Fly();
    // Set before the host steps, so plug-ins read the time at which the frame begins, in whole
    // seconds: at 12.9 s a fixed calendar stands 12 s after its start.
    SetCalendarElapsed(now);
    // Drawn once and shared by the soaring pilot, the host and the sample; a second draw would
    // make them disagree and shift the jitter of all later frames.
    const double seconds = NextFrameSeconds();
    Soar(now, seconds);
    host_.Step(seconds);
    const double after = host_.ledger.simSeconds;
    ReadLedger(after);
    WatchTheFlight(after);
    Record(Sample(seconds));
    // Moved on last, so during the calls above it still holds the position from the end of the
    // previous frame.
    lastUserPosition_ = host_.world.objects.User().position;
    if (host_.ledger.frame == 1) {
      Log(after, "clock: %s", report::ClockText(host_.world.clock.SecondsOfDay()).data());
    }
    if (after >= nextProgress) {
      Progress(after);
      // Advanced by the interval rather than from the current time, so reports do not drift: one
      // due at 10 s and given at 10.04 s is followed by one due at 20 s.
      nextProgress += settings_.progressSeconds;
    }
    StopIfOutOfMemory();
  }
  std::string waiting = timeline_.Waiting(host_.ledger.simSeconds);
  if (!waiting.empty()) Log(host_.ledger.simSeconds, "%s", waiting.c_str());
  // Unloaded before the ledger is read for the last time, so that notes and breaches from the
  // plug-ins' ending are still in the result.
  host_.Unload();
  StopIfOutOfMemory();
  // What the host noted as the plug-ins ended.
  for (const std::string& note : host_.ledger.notes) RecordNote(host_.ledger.simSeconds, note);
  host_.ledger.notes.clear();
  // Empty when the flight was stopped before its first frame.
  if (last_) record_.Finish(*last_);
  circuit_.AddTo(record_);
  // Stands as one last entry for the notes that were folded, with their number as its count.
  if (notesFolded_ > 0) record_.notes.push_back({host_.ledger.simSeconds, "more notes, not listed", notesFolded_});
  if (trace_) {
    // Flushed first, so that buffered output has gone out by the time Check looks at the file.
    trace_->Flush();
    settings_.trace->Check();
  }
  if (igc_) {
    // If no frame was flown, a sample of zero length stands in for the last one.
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
  // Moved last, because record_ is no longer usable afterwards and Unmet above still reads it.
  result.record = std::move(record_);
  return result;
}

// The FlightRun lives just for this call, and the result is handed back by value, record included.
FlightResult Fly(const scenario::Scenario& scenario, const FlightSettings& settings) {
  FlightRun run(scenario, settings);
  return run.Run();
}

}  // namespace simhost::flight
