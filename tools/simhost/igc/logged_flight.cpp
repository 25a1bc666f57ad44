#include "tools/simhost/igc/logged_flight.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "tools/simhost/record/igc_log.h"
#include "tools/simhost/record/map_units.h"

namespace simhost::igc {
namespace {

using record::FrameSample;
using record::MapPoint;

constexpr double kMetresPerFoot = 0.3048;
constexpr double kMostLatitude = 80.0;

// A fix's position is rounded to a thousandth of a minute, under 2 m: the
// track's direction is taken over the two seconds around a fix, and a
// glider slower than this over them has none (it keeps the one before).
constexpr double kLeastTrackFeet = 12.0;
// The glider flies once it is this far above the first fix and this fast;
// it is at rest at the end of the log while slower than kRestKnots, and on
// the ground from the touchdown while within kGroundBandFeet of where it
// came to rest. GNSS altitudes wander by a few metres on the ground.
constexpr double kLiftOffFeet = 5.0 / kMetresPerFoot;
constexpr double kFlyingKnots = 20.0;
constexpr double kRestKnots = 5.0;
constexpr double kGroundBandFeet = 4.0 / kMetresPerFoot;
constexpr double kLongestFilledGapSeconds = 10.0;

double FeetApart(const MapPoint& a, const MapPoint& b) {
  return std::hypot(a.x - b.x, a.y - b.y) * record::kFeetPerArcSecond;
}

// The declaration's points as a task: the takeoff and the landing left off
// when the recorder wrote them, a point on the one before it dropped (a leg
// needs a length). None when fewer than a start, a turnpoint and a finish.
std::optional<task::Task> TaskOf(const IgcDeclaration& d, const record::GlobeAnchor& anchor) {
  std::vector<IgcPoint> points = d.points;
  if (points.size() == static_cast<std::size_t>(d.turnpoints) + 4) {
    points.erase(points.begin());
    points.pop_back();
  }
  std::vector<task::TaskPoint> placed;
  for (const IgcPoint& p : points) {
    if (p.latitude == 0.0 && p.longitude == 0.0) continue;  // a recorder's empty place
    const MapPoint at = record::OnFlatWorld(anchor, p.latitude, p.longitude, 0.0);
    task::TaskPoint point{p.name, at.x, at.y, task::ZoneKind::kCylinder, kTurnpointMetres / kMetresPerFoot};
    if (!placed.empty() &&
        std::hypot(point.x - placed.back().x, point.y - placed.back().y) * record::kFeetPerArcSecond < 1.0) {
      continue;
    }
    placed.push_back(point);
  }
  if (placed.size() < 3) return std::nullopt;
  task::Task t;
  t.start = placed.front();
  t.start.zone = task::ZoneKind::kLine;
  t.start.radiusFeet = kStartLineMetres / kMetresPerFoot;
  t.finish = placed.back();
  t.finish.zone = task::ZoneKind::kCylinder;
  t.finish.radiusFeet = kFinishRingMetres / kMetresPerFoot;
  t.turnpoints.assign(placed.begin() + 1, placed.end() - 1);
  return t;
}

// Heading and ground speed from the track over the fixes either side,
// vertical speed from their altitudes.
void SetMotion(std::vector<FrameSample>& samples) {
  double heading = 0.0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const FrameSample& a = samples[i == 0 ? 0 : i - 1];
    const FrameSample& b = samples[i + 1 < samples.size() ? i + 1 : i];
    const double seconds = b.simSeconds - a.simSeconds;
    record::AircraftSample& u = samples[i].user;
    if (seconds <= 0.0) continue;
    const double feet = FeetApart(a.user.position, b.user.position);
    if (feet >= kLeastTrackFeet) {
      heading = std::atan2(b.user.position.y - a.user.position.y, b.user.position.x - a.user.position.x);
      if (heading < 0.0) heading += 2.0 * std::numbers::pi;
    }
    u.headingRadians = heading;
    u.groundSpeedKnots = feet / seconds * 3600.0 / record::kFeetPerNauticalMile;
    u.verticalSpeedFpm = (b.user.position.altitude - a.user.position.altitude) / seconds * 60.0;
  }
  // The first fixes, before the glider moved, take the first direction it went.
  std::size_t moved = 0;
  while (moved < samples.size() &&
         FeetApart(samples[0].user.position, samples[moved].user.position) < kLeastTrackFeet) {
    ++moved;
  }
  if (moved < samples.size()) {
    for (std::size_t i = 0; i < moved; ++i) samples[i].user.headingRadians = samples[moved].user.headingRadians;
  }
}

// Recorders that log every few seconds leave the analysis, which takes the
// turn rate over a second either side, no turn to see: such gaps are filled
// with a sample a second on the straight line between the fixes, the
// heading turning evenly the short way round, as the page draws between
// samples anyway. A longer gap is a lost signal, left as it is; and the
// samples stay as many as a log may have fixes.
std::vector<FrameSample> EverySecond(const std::vector<FrameSample>& fixes) {
  std::vector<FrameSample> samples;
  samples.reserve(fixes.size());
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    if (i > 0) {
      const FrameSample& a = fixes[i - 1];
      const FrameSample& b = fixes[i];
      const double gap = b.simSeconds - a.simSeconds;
      const auto filled = static_cast<std::size_t>(gap) - 1;
      if (gap <= kLongestFilledGapSeconds && samples.size() + filled + (fixes.size() - i) <= kMostFixes) {
        const double turn = std::remainder(b.user.headingRadians - a.user.headingRadians, 2.0 * std::numbers::pi);
        for (std::size_t k = 1; k <= filled; ++k) {
          const double f = static_cast<double>(k) / gap;
          const auto between = [f](double from, double to) { return from + (to - from) * f; };
          FrameSample s = a;
          s.simSeconds = a.simSeconds + static_cast<double>(k);
          s.user.position = {between(a.user.position.x, b.user.position.x),
                             between(a.user.position.y, b.user.position.y),
                             between(a.user.position.altitude, b.user.position.altitude)};
          s.user.headingRadians =
              std::fmod(a.user.headingRadians + turn * f + 2.0 * std::numbers::pi, 2.0 * std::numbers::pi);
          s.user.groundSpeedKnots = between(a.user.groundSpeedKnots, b.user.groundSpeedKnots);
          s.user.verticalSpeedFpm = between(a.user.verticalSpeedFpm, b.user.verticalSpeedFpm);
          samples.push_back(s);
        }
      }
    }
    samples.push_back(fixes[i]);
  }
  return samples;
}

record::Moment MomentOf(const FrameSample& s) { return {s.simSeconds, s.user.position}; }

}  // namespace

LoggedFlight FlightOfLog(const IgcFlight& log) {
  LoggedFlight flight;
  record::FlightRecord& r = flight.record;
  r.fromLog = true;
  const IgcFix& first = log.fixes.front();
  if (std::fabs(first.latitude) > kMostLatitude) {
    throw IgcError("line " + std::to_string(first.line) +
                   ": the flight starts beyond 80° of latitude, where simhost's flat map cannot lie");
  }
  r.anchor.latitude = first.latitude;
  r.anchor.longitude = first.longitude;
  r.anchor.utcOffsetHours = log.utcOffsetHours;
  const double offsetSeconds = std::round(r.anchor.UtcOffsetHours() * 3600.0);
  const record::CivilDate firstDay =
      log.date ? record::CivilDate{log.date->year, log.date->month, log.date->day} : record::CivilDate{2003, 6, 21};

  std::vector<FrameSample> fixes;
  fixes.reserve(log.fixes.size());
  for (const IgcFix& f : log.fixes) {
    FrameSample s;
    s.simSeconds = static_cast<double>(f.seconds - first.seconds);
    s.user.present = true;
    s.user.position = record::OnFlatWorld(r.anchor, f.latitude, f.longitude, f.Metres() / kMetresPerFoot);
    fixes.push_back(s);
  }
  SetMotion(fixes);
  r.samples = EverySecond(fixes);
  for (std::size_t i = 0; i < r.samples.size(); ++i) {
    FrameSample& s = r.samples[i];
    s.frame = static_cast<long>(i) + 1;
    s.frameSeconds = i == 0 ? 0.0 : s.simSeconds - r.samples[i - 1].simSeconds;
    // The host's clock is local time.
    const double local = s.simSeconds + static_cast<double>(first.seconds) + offsetSeconds;
    const long days = static_cast<long>(std::floor(local / 86400.0));
    s.clock.secondsOfDay = local - static_cast<double>(days) * 86400.0;
    const record::CivilDate date = record::DaysAfter(firstDay, days);
    s.clock.year = date.year;
    s.clock.month = date.month;
    s.clock.day = date.day;
  }
  r.frames = static_cast<long>(r.samples.size());
  r.flownSeconds = r.samples.back().simSeconds;
  r.fieldElevationFeet = r.samples.front().user.position.altitude;
  r.fieldPoint = r.samples.front().user.position;
  if (log.declaration) r.task = TaskOf(*log.declaration, r.anchor);

  // Off the ground from the sample before the first that is high and fast enough.
  std::vector<FrameSample>& s = r.samples;
  // A log begun in flight (moving as fast at its first fix) is airborne from there.
  std::size_t airborne = 0;
  while (airborne < s.size() && s[0].user.groundSpeedKnots < kFlyingKnots &&
         !(s[airborne].user.position.altitude - r.fieldElevationFeet >= kLiftOffFeet &&
           s[airborne].user.groundSpeedKnots >= kFlyingKnots)) {
    ++airborne;
  }
  if (airborne == s.size()) return flight;  // it never flew
  const std::size_t left = airborne > 0 ? airborne - 1 : 0;
  flight.takeoff = MomentOf(s[left]);

  // At rest from the start of the slow fixes that end the log; down from
  // the first fix near the ground before them.
  std::size_t rest = s.size();
  while (rest > airborne && s[rest - 1].user.groundSpeedKnots < kRestKnots) --rest;
  std::size_t down = s.size();
  if (rest < s.size()) {
    down = rest;
    while (down > airborne &&
           std::fabs(s[down - 1].user.position.altitude - s[rest].user.position.altitude) <= kGroundBandFeet) {
      --down;
    }
    r.userTouchdown = MomentOf(s[down]);
    r.userAtRest = MomentOf(s[rest]);
  }
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool flying = i >= airborne && i < down;
    s[i].user.heightAboveGroundFeet = flying ? std::max(0.0, s[i].user.position.altitude - r.fieldElevationFeet) : 0.0;
    s[i].phase = i < airborne ? record::Phase::kOnGround
                 : flying     ? record::Phase::kCruise
                 : i < rest   ? record::Phase::kLandingRoll
                              : record::Phase::kAtRest;
  }
  return flight;
}

analysis::FlightAnalysis AnalyseLoggedFlight(LoggedFlight& flight) {
  record::FlightRecord& r = flight.record;
  r.release = flight.takeoff;
  analysis::FlightAnalysis a = analysis::AnalyseFlight(r);
  // The free flight's start is the analysis's to know; the record has no tow.
  r.release.reset();
  a.releaseFeet.reset();
  a.releaseAboveFieldFeet.reset();
  std::size_t next = 0;  // the climbs are in time order, as the samples are
  for (FrameSample& s : r.samples) {
    while (next < a.climbs.size() && a.climbs[next].endSeconds < s.simSeconds) ++next;
    if (next < a.climbs.size() && s.simSeconds >= a.climbs[next].startSeconds) s.phase = record::Phase::kCircling;
  }
  return a;
}

}  // namespace simhost::igc
