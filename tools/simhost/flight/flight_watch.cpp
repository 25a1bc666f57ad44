#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "frame/tags.h"
#include "host/world/geometry.h"
#include "tools/simhost/flight/flight_run.h"
#include "tools/simhost/flight/runway.h"
#include "tools/simhost/flight/step_text.h"
#include "tools/simhost/report/clock_text.h"
#include "tools/simhost/report/console_text.h"

namespace simhost::flight {
namespace {

using namespace frame::tag;
using record::Moment;
using record::Phase;

// The tow readout comes every frame; it is shown this often.
constexpr double kReadoutSeconds = 10.0;
// Weather changes and messages are listed at most once in this much
// simulated time; those in between are counted, not listed.
constexpr double kFoldSeconds = 1.0;
// Distinct host notes kept for the summary; a flood of them is counted.
constexpr std::size_t kNotesKept = 64;
// The column a line's text starts in: after the time and two spaces.
constexpr int kTextColumn = 10;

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

}  // namespace

// Kept in the record for the replay, quiet or not; printed whole, though
// the record's copy may be cut short.
void FlightRun::Log(double at, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  if (record::ConsoleLine* line = record_.NewConsoleLine(at)) {
    va_list copy;
    va_copy(copy, arguments);
    std::vsnprintf(line->text.data(), line->text.size(), format, copy);
    va_end(copy);
  }
  if (settings_.log != nullptr) {
    std::fprintf(settings_.log, "%8.1f  ", at);
    std::vfprintf(settings_.log, format, arguments);
    std::fputc('\n', settings_.log);
  }
  va_end(arguments);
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
    const std::array<record::ThermalSample, 3> before = thermals_;
    thermals_ = ReadThermalText(thermalText_);
    LineBuffer shown;
    Log(now, "thermals: %s", ThermalsText(thermals_, landmark_, shown));
    WatchTheThermals(now, before);
  }
  ledger.ClearMessages();
}

// Each slot that took another centre: the thermal that was there is gone
// (replaced) and the new one formed. thermara fills a slot only once the
// glider is more than 5 nm from the thermal in it.
void FlightRun::WatchTheThermals(double now, const std::array<record::ThermalSample, 3>& before) {
  const frame::Position& user = host_.world.objects.User().position;
  for (std::size_t i = 0; i < thermals_.size(); ++i) {
    const record::ThermalSample& was = before[i];
    const record::ThermalSample& is = thermals_[i];
    const bool moved = was.x != is.x || was.y != is.y;
    if (was.active && (moved || !is.active)) {
      ++record_.thermalsReplaced;
      if (openLives_[i]) record_.thermalLives[*openLives_[i]].replacedSeconds = now;
      openLives_[i].reset();
      const frame::Position old{was.x, was.y, 0.0};
      const double behind =
          host::world::HorizontalDistanceFeet(user, {was.x, was.y, user.altitude}) / host::world::kFeetPerNauticalMile;
      LineBuffer from, to;
      if (is.active) {
        Log(now, "thermal %d replaced: the one %s, %.1f nm from the glider, by one %s", static_cast<int>(i + 1),
            PlaceText(old, landmark_, from), behind, PlaceText({is.x, is.y, 0.0}, landmark_, to));
      } else {
        Log(now, "thermal %d gone: the one %s, %.1f nm from the glider, and none in its place", static_cast<int>(i + 1),
            PlaceText(old, landmark_, from), behind);
      }
    }
    if (is.active && (moved || !was.active)) {
      ++record_.thermalsFormed;
      if (record_.thermalLives.size() < record::FlightRecord::kThermalLivesKept) {
        openLives_[i] = record_.thermalLives.size();
        record_.thermalLives.push_back({static_cast<int>(i) + 1, is.x, is.y, now, std::nullopt});
      }
    }
  }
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
  if (!record_.task) {
    Log(now, "the glider is at rest %s", record_.landedAtField ? "on the runway" : "off the field");
    return;
  }
  // On a task: home, or landed out in the field the pilot chose, so far from the finish.
  const task::TaskPoint& finish = record_.task->finish;
  const double finishFeet =
      host::world::HorizontalDistanceFeet(user.position, {finish.x, finish.y, user.position.altitude});
  const double fromField = host::world::HorizontalDistanceFeet(
      user.position, {record_.fieldPoint.x, record_.fieldPoint.y, user.position.altitude});
  record_.landedOut = fromField > host::world::kFeetPerNauticalMile;
  // A strip along the course is a runway too, but not the field's.
  if (record_.landedOut) record_.landedAtField = false;
  if (!record_.landedOut) {
    Log(now, "the glider is at rest %s", record_.landedAtField ? "on the runway" : "off the field");
    return;
  }
  if (record_.outlanding) record_.outlanding->finishFeet = finishFeet;
  Log(now, "the glider is at rest in %s: landed out, %.1f nm from the finish",
      record_.outlanding ? record_.outlanding->fieldName.c_str() : "a field",
      finishFeet / host::world::kFeetPerNauticalMile);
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
      case host::pilot::SoaringMode::kRoundOut:
        return Phase::kRoundOut;
      case host::pilot::SoaringMode::kHoldOff:
        return Phase::kHoldOff;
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

void FlightRun::Progress(double now) {
  const host::world::WorldObject& user = host_.world.objects.User();
  Log(now, "progress: %s  %-13s  altitude %6.0f ft (%+6.0f above the field)  needle %+5.0f",
      report::ClockText(host_.world.clock.SecondsOfDay()).data(), record::PhaseName(PhaseNow()), user.position.altitude,
      user.position.altitude - field_, needle_);
}

}  // namespace simhost::flight
