// The soaring pilot on a task: the places in turn, clouds along the course,
// the final glide round what is left, and a field to land on when it cannot
// stay up.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/pilot/soaring_geometry.h"
#include "host/pilot/soaring_pilot.h"
#include "host/world/geometry.h"

namespace host::pilot {

using namespace soaring;

namespace {

// How far inside a zone the pilot makes sure to be, and where it aims at a
// line: this far behind a start line, past a finish line.
constexpr double kZoneMarginFeet = 150.0;
constexpr double kLineAimFeet = 1500.0;
constexpr double kSectorHalfAngle = 45.0 * kRadiansPerDegree;
constexpr double kSectorMargin = 5.0 * kRadiansPerDegree;
// The circuit an outlanding field needs, over the field, on top of the glide
// to it; with less to spare than this over that, it goes there.
constexpr double kFieldCircuitFeet = 900.0;
constexpr double kDecideSpareFeet = 500.0;
// A field in the open, when no other is in reach: this far ahead, this long.
constexpr double kOpenFieldAheadFeet = 3000.0;
constexpr double kOpenFieldFeet = 1500.0;
// What a task leaves of the flight, at the least, to land out in.
constexpr double kTaskTimeLeftSeconds = 900.0;

Vec Unit(Vec v) {
  const double length = Length(v);
  return length > 0.0 ? (1.0 / length) * v : Vec{1.0, 0.0};
}

}  // namespace

void SoaringPilot::PlanCourse() {
  std::vector<CoursePoint>& course = settings_.course;
  if (course.size() > aims_.size()) course.resize(aims_.size());
  for (std::size_t i = 0; i < course.size(); ++i) {
    const CoursePoint& p = course[i];
    aims_[i] = p.centre;
    const Vec in = i > 0 ? Unit(FeetBetween(course[i - 1].centre, p.centre)) : Vec{};
    const Vec out = i + 1 < course.size() ? Unit(FeetBetween(p.centre, course[i + 1].centre)) : Vec{};
    if (p.zone == CoursePoint::Zone::kLine) {
      // Behind the start line, so that it crosses it going out; past the finish line.
      aims_[i] = i == 0 ? Moved(p.centre, -kLineAimFeet * out) : Moved(p.centre, kLineAimFeet * in);
    } else if (p.zone == CoursePoint::Zone::kSector) {
      // Away from both legs: the outer bisector of the angle they make.
      const Vec inner = Vec{-in.n + out.n, -in.e + out.e};
      const Vec outer = Length(inner) > 1e-9 ? Unit(-1.0 * inner) : Vec{in.e, -in.n};
      outward_[i] = BearingOf(outer);
      aims_[i] = Moved(p.centre, std::min(0.5 * p.radiusFeet, 3000.0) * outer);
    }
  }
}

bool SoaringPilot::InCourseZone(std::size_t i, const frame::Position& at) const {
  const CoursePoint& p = settings_.course[i];
  const Vec from = FeetBetween(p.centre, at);
  const double distance = Length(from);
  switch (p.zone) {
    case CoursePoint::Zone::kCylinder:
      return distance < p.radiusFeet - kZoneMarginFeet;
    case CoursePoint::Zone::kSector:
      return distance < p.radiusFeet - kZoneMarginFeet &&
             std::abs(HeadingError(outward_[i], BearingOf(from))) < kSectorHalfAngle - kSectorMargin;
    case CoursePoint::Zone::kLine:
      break;
  }
  // At a start line: near its aim, behind the line; at a finish line: over it.
  if (i == 0) return world::HorizontalDistanceFeet(at, aims_[0]) < 0.5 * kLineAimFeet;
  const Vec in = Unit(FeetBetween(settings_.course[i - 1].centre, p.centre));
  const double across = std::abs(Dot(from, Vec{-in.e, in.n}));
  return Dot(from, in) > kZoneMarginFeet && across < p.radiusFeet - kZoneMarginFeet;
}

bool SoaringPilot::AdvanceCourse(const world::WorldObject& user) {
  if (!TaskLeft() || !InCourseZone(next_, user.position)) return false;
  const std::vector<CoursePoint>& course = settings_.course;
  const std::size_t reached = next_++;
  const char* what = reached == 0 ? "at the start" : next_ == course.size() ? "finishes at" : "rounds";
  courseNews_ = true;
  if (next_ == course.size()) {
    std::snprintf(courseText_.data(), courseText_.size(), "task: %s %s at %.0f ft", what, course[reached].name.c_str(),
                  user.position.altitude);
    PlanCircuit(user.position);
    return true;
  }
  const Vec way = FeetBetween(user.position, course[next_].centre);
  std::snprintf(courseText_.data(), courseText_.size(), "task: %s %s at %.0f ft, on to %s, %.1f nm %03.0f\u00b0", what,
                course[reached].name.c_str(), user.position.altitude, course[next_].name.c_str(), Length(way) / 6076.0,
                std::fmod(std::round(BearingOf(way) / kRadiansPerDegree), 360.0));
  return true;
}

frame::Position SoaringPilot::Goal() const { return TaskLeft() ? aims_[next_] : entry_; }

SoaringPilot::Glide SoaringPilot::GlideRound(const frame::Position& from, double macCready) const {
  Glide total{0.0, 0.0};
  frame::Position at = from;
  if (TaskLeft()) {
    for (std::size_t i = next_; i < settings_.course.size(); ++i) {
      const Glide leg = GlideTo(at, aims_[i], macCready);
      total.lossFeet += leg.lossFeet;
      total.seconds += leg.seconds;
      at = aims_[i];
    }
  }
  const Glide last = GlideTo(at, entry_, macCready);
  return {total.lossFeet + last.lossFeet, total.seconds + last.seconds};
}

bool SoaringPilot::OnCourse(const world::WorldObject& user, const frame::Position& cloud) const {
  if (!TaskLeft()) return true;
  // The corridor along the leg: from the place before (the glider, for the
  // start) to the next, as wide as the deviation each side; ahead of the
  // glider, or beside it, and short of the place it flies to.
  const frame::Position from = next_ > 0 ? aims_[next_ - 1] : user.position;
  const Vec leg = FeetBetween(from, aims_[next_]);
  const double length = Length(leg);
  if (length < 1.0) return true;
  const Vec unit = (1.0 / length) * leg;
  const Vec toCloud = FeetBetween(from, cloud);
  const double along = Dot(toCloud, unit);
  const double across = std::abs(Dot(toCloud, Vec{-unit.e, unit.n}));
  const double glider = Dot(FeetBetween(from, user.position), unit);
  return across <= settings_.deviationFeet && along >= glider - settings_.thermalRadiusFeet &&
         along <= length + settings_.thermalRadiusFeet;
}

double SoaringPilot::BestField(const world::WorldObject& user, const LandingField** best) const {
  *best = nullptr;
  double bestSpare = 0.0;
  for (const LandingField& field : settings_.fields) {
    const frame::Position middle{(field.home.runwayFirst.x + field.home.runwaySecond.x) / 2.0,
                                 (field.home.runwayFirst.y + field.home.runwaySecond.y) / 2.0,
                                 field.home.fieldElevationFeet};
    // At the speed of best glide: a field is reached, not raced to.
    const double spare = user.position.altitude - field.home.fieldElevationFeet - kFieldCircuitFeet -
                         GlideTo(user.position, middle, 0.0).lossFeet;
    if (spare > bestSpare) {
      *best = &field;
      bestSpare = spare;
    }
  }
  return bestSpare;
}

bool SoaringPilot::LandOutNow(const world::WorldObject& user) {
  const LandingField* best = nullptr;
  const double spare = BestField(user, &best);
  if (best != nullptr && spare < kDecideSpareFeet) {
    LandOut(user, *best, spare, "no cloud in reach");
    return true;
  }
  if (best != nullptr || world_.HeightAboveGroundFeet(user) >= kLowFeet) return false;
  // No field in reach: the open ground ahead, landing along the wind.
  LandInTheOpen(user, "no cloud and no field in reach");
  return true;
}

bool SoaringPilot::TaskTimeUp(const Instruments& in) const {
  const double end =
      settings_.homeAfterSeconds ? *settings_.homeAfterSeconds : settings_.flightSeconds - kTaskTimeLeftSeconds;
  return in.simSeconds >= end;
}

bool SoaringPilot::LandOutAnyway(const world::WorldObject& user, const char* why) {
  const LandingField* best = nullptr;
  const double spare = BestField(user, &best);
  if (best != nullptr) {
    LandOut(user, *best, spare, why);
  } else {
    LandInTheOpen(user, why);
  }
  return true;
}

void SoaringPilot::LandInTheOpen(const world::WorldObject& user, const char* why) {
  const Vec ahead = Along(user.orientation.heading);
  const Vec along = Along(world_.AirWind().fromRadians);
  frame::Position middle = Moved(user.position, kOpenFieldAheadFeet * ahead);
  middle.altitude = world_.GroundFeet(middle);
  openField_.home.runwayFirst = Moved(middle, -0.5 * kOpenFieldFeet * along);
  openField_.home.runwaySecond = Moved(middle, 0.5 * kOpenFieldFeet * along);
  openField_.home.fieldElevationFeet = middle.altitude;
  LandOut(user, openField_, 0.0, why);
}

void SoaringPilot::LandOut(const world::WorldObject& user, const LandingField& field, double spare, const char* why) {
  outlanding_ = &field;
  home_ = field.home;
  PlanCircuit(user.position);
  const Vec way = FeetBetween(user.position, entry_);
  SetMode(SoaringMode::kFinalGlide, "lands out (%s): chooses %s, %.1f nm %03.0f\u00b0, %.0f ft to spare", why,
          field.name.c_str(), Length(way) / 6076.0, std::fmod(std::round(BearingOf(way) / kRadiansPerDegree), 360.0),
          spare);
}

}  // namespace host::pilot
