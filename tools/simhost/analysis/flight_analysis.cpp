/*
 * Reads a recorded flight into climbs, glides, a landing and totals, then has the task and contest
 * scored. The record is first reduced to the samples where the glider is present, with a heading
 * that never jumps. Turn rates come from that heading, circling stretches from the rates, and
 * climbs and cruises from the stretches. Rates, headings and stretches all refer to samples by
 * their index in the same track, so a change to what the track keeps shifts all of them together.
 * The task scoring takes the climbs, so the track's figures have to be ready before it.
 */
#include "tools/simhost/analysis/flight_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "tools/simhost/analysis/task_analysis.h"
#include "tools/simhost/record/map_units.h"

namespace simhost::analysis {

const char* TurnName(Turn turn) { return turn == Turn::kLeft ? "left" : "right"; }

namespace {

using record::FrameSample;
using record::MapPoint;

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Horizontal only: altitude plays no part. One factor serves both axes, so x and y must be map
// units of the same scale.
double FeetApart(const MapPoint& a, const MapPoint& b) {
  return std::hypot(a.x - b.x, a.y - b.y) * record::kFeetPerArcSecond;
}

double KnotsOf(double feetPerSecond) { return feetPerSecond * 3600.0 / record::kFeetPerNauticalMile; }

// The way from one heading to the next, the short way round.
double TurnedRadians(double from, double to) { return std::remainder(to - from, 2.0 * std::numbers::pi); }

// The glider's track: the samples where it exists, with its heading wound
// up so that a change over any span is a plain difference.
struct Track {
  // These point into the record, which must outlive the track and keep its samples where they are.
  std::vector<const FrameSample*> samples;
  // One for each sample. It may leave the range of a single circle: three turns to the right end
  // about 19 radians above the start.
  std::vector<double> wound;  // radians
};

Track TrackOf(const record::FlightRecord& record) {
  Track track;
  for (const FrameSample& s : record.samples) {
    if (!s.user.present) continue;
    // The first sample sets the base and each later one adds its short-way change. From 350 to 10
    // degrees the change is 20, not -340, so the wound heading goes on to 370. A real turn of more
    // than half a circle between two kept samples would be read as a turn the other way.
    const double wound =
        track.samples.empty()
            ? s.user.headingRadians
            : track.wound.back() + TurnedRadians(track.samples.back()->user.headingRadians, s.user.headingRadians);
    track.samples.push_back(&s);
    track.wound.push_back(wound);
  }
  return track;
}

// Degrees a second, positive to the right, over the samples within the half
// window either side of each one.
std::vector<double> TurnRates(const Track& track) {
  const std::size_t n = track.samples.size();
  std::vector<double> rates(n, 0.0);
  // Both window ends only move forward as i does, so one pass over the track is enough. This
  // relies on the samples being in time order.
  std::size_t before = 0;
  std::size_t after = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double t = track.samples[i]->simSeconds;
    while (track.samples[before]->simSeconds < t - kTurnRateHalfWindowSeconds) ++before;
    // After a gap wider than the window this index still stands at the previous sample and has to
    // be brought up first.
    if (after < i) after = i;
    while (after + 1 < n && track.samples[after + 1]->simSeconds <= t + kTurnRateHalfWindowSeconds) ++after;
    // Samples sparser than the window, as a long flight's record keeps them:
    // the turn is read from the neighbours either side.
    const std::size_t from = before < i || i == 0 ? before : i - 1;
    const std::size_t to = after > i || i + 1 == n ? after : i + 1;
    // With samples 4 s apart the window holds only the sample itself, so the rate is taken over
    // the 8 s between its neighbours. The first and last samples have a one-sided span. A lone
    // sample, or neighbours with equal times, gives no span and keeps the rate 0.
    const double span = track.samples[to]->simSeconds - track.samples[from]->simSeconds;
    if (span > 0.0) rates[i] = (track.wound[to] - track.wound[from]) / span * kDegreesPerRadian;
  }
  return rates;
}

// The stretches of circling, as first and last sample, with the hysteresis.
struct Stretch {
  std::size_t first = 0;
  std::size_t last = 0;
};

// A two-state machine over the samples from `from` to `to`. The state changes only when the
// samples have stayed on the other side of the threshold for the whole start or end span; one
// sample back on the current side cancels the run.
std::vector<Stretch> CirclingStretches(const Track& track, const std::vector<double>& rates, double from, double to) {
  std::vector<Stretch> found;
  bool circling = false;
  bool haveRun = false;  // the current run of samples on the other side of the threshold
  std::size_t runStart = 0;
  std::size_t lastTurning = 0;
  for (std::size_t i = 0; i < track.samples.size(); ++i) {
    const double t = track.samples[i]->simSeconds;
    if (t < from || t > to) continue;
    const bool turning = std::abs(rates[i]) >= kCirclingTurnDegreesPerSecond;
    if (turning) lastTurning = i;
    if (turning != circling) {
      if (!haveRun) {
        haveRun = true;
        runStart = i;
      }
      const double held = t - track.samples[runStart]->simSeconds;
      if (!circling && held >= kCirclingStartSeconds) {
        circling = true;
        haveRun = false;
        // The stretch begins where the turning began, not where it was confirmed: turning from 100
        // s is confirmed at 115 s and starts at 100 s.
        found.push_back(Stretch{runStart, i});
      } else if (circling && held >= kCirclingEndSeconds) {
        circling = false;
        haveRun = false;
      }
    } else {
      haveRun = false;
    }
    // The end follows the last sample that still turned fast enough, so the slow seconds that end
    // a climb are not part of it: turning until 200 s and straight until 210 s ends the stretch at
    // 200 s. A flight that stops while circling keeps its stretch in the same way.
    if (circling) found.back().last = lastTurning;
  }
  return found;
}

double PathFeet(const Track& track, std::size_t first, std::size_t last) {
  double feet = 0.0;
  for (std::size_t i = first + 1; i <= last; ++i)
    feet += FeetApart(track.samples[i - 1]->user.position, track.samples[i]->user.position);
  return feet;
}

// The reported thermal nearest the middle of the circling, if its column
// holds that middle.
std::optional<ReportedThermal> ThermalUnder(const Track& track, const Stretch& s, double radiusFeet) {
  MapPoint middle;
  // Both ends of a stretch belong to it, hence the one added. The middle is the plain mean of the
  // sample positions.
  const double count = static_cast<double>(s.last - s.first + 1);
  for (std::size_t i = s.first; i <= s.last; ++i) {
    middle.x += track.samples[i]->user.position.x / count;
    middle.y += track.samples[i]->user.position.y / count;
  }
  std::optional<ReportedThermal> nearest;
  for (std::size_t i = s.first; i <= s.last; ++i) {
    for (const record::ThermalSample& t : track.samples[i]->thermals) {
      if (!t.active) continue;
      // Every active sighting during the whole stretch is compared, so a thermal need not be
      // reported at any particular moment. A middle exactly on the radius still counts as inside.
      const double feet = FeetApart(middle, MapPoint{t.x, t.y, 0.0});
      if (feet <= radiusFeet && (!nearest || feet < nearest->distanceFeet)) nearest = ReportedThermal{t.x, t.y, feet};
    }
  }
  return nearest;
}

Climb ClimbOf(const Track& track, const std::vector<double>& rates, const Stretch& s, double radiusFeet) {
  const FrameSample& first = *track.samples[s.first];
  const FrameSample& last = *track.samples[s.last];
  Climb c;
  c.startSeconds = first.simSeconds;
  c.endSeconds = last.simSeconds;
  c.entryFeet = first.user.position.altitude;
  c.exitFeet = last.user.position.altitude;
  c.gainFeet = c.exitFeet - c.entryFeet;
  c.durationSeconds = c.endSeconds - c.startSeconds;
  if (c.durationSeconds > 0.0) {
    c.averageClimbFpm = c.gainFeet / c.durationSeconds * 60.0;
    c.averageClimbKnots = KnotsOf(c.gainFeet / c.durationSeconds);
  }
  // The sum decides the side, so a few samples of turning the other way do not change it. Rates
  // are positive to the right, and a sum of zero counts as right.
  double turned = 0.0;
  for (std::size_t i = s.first; i <= s.last; ++i) turned += rates[i];
  c.turn = turned < 0.0 ? Turn::kLeft : Turn::kRight;
  c.thermal = ThermalUnder(track, s, radiusFeet);
  return c;
}

Cruise CruiseOf(const Track& track, std::size_t first, std::size_t last) {
  const FrameSample& a = *track.samples[first];
  const FrameSample& b = *track.samples[last];
  Cruise c;
  c.startSeconds = a.simSeconds;
  c.endSeconds = b.simSeconds;
  const double feet = PathFeet(track, first, last);
  c.distanceNauticalMiles = feet / record::kFeetPerNauticalMile;
  c.heightLostFeet = a.user.position.altitude - b.user.position.altitude;
  if (c.endSeconds > c.startSeconds) c.speedKnots = KnotsOf(feet / (c.endSeconds - c.startSeconds));
  // Feet over the ground for each foot of height: 60000 feet flown for 1500 feet lost is 40.
  if (c.heightLostFeet > 0.0) c.glideRatio = feet / c.heightLostFeet;
  return c;
}

// From the point to the nearest point of the segment, horizontally.
double FeetFromSegment(const MapPoint& p, const record::RunwaySegment& r) {
  const double dx = r.second.x - r.first.x;
  const double dy = r.second.y - r.first.y;
  // This is the square of the segment's length. Dividing the dot product by it gives the position
  // along the segment as a fraction, which is clamped to 0 to 1 so that a point beyond either end
  // is measured from that end. A segment of no length is measured from its first point.
  const double length = dx * dx + dy * dy;
  const double along =
      length > 0.0 ? std::clamp(((p.x - r.first.x) * dx + (p.y - r.first.y) * dy) / length, 0.0, 1.0) : 0.0;
  return FeetApart(p, MapPoint{r.first.x + along * dx, r.first.y + along * dy, 0.0});
}

// The figures of the track itself, its climbs, glides and landing.
FlightAnalysis TrackFigures(const record::FlightRecord& record) {
  FlightAnalysis a;
  const Track track = TrackOf(record);
  if (record.release) {
    a.releaseFeet = record.release->where.altitude;
    a.releaseAboveFieldFeet = record.release->where.altitude - record.fieldElevationFeet;
    if (record.towStart) a.towSeconds = record.release->simSeconds - record.towStart->simSeconds;
  }
  if (record.userTouchdown) {
    Landing landing{record.userTouchdown->simSeconds, record.userTouchdown->where, 0.0};
    for (std::size_t i = 0; i < record.runways.size(); ++i) {
      const double feet = FeetFromSegment(landing.where, record.runways[i]);
      // The first runway is taken whatever its distance, because the starting 0 could not be
      // beaten. Without runways the distance stays 0.
      if (i == 0 || feet < landing.runwayDistanceFeet) landing.runwayDistanceFeet = feet;
    }
    a.landing = landing;
  }
  // The release and landing figures come from the record alone, so they are given even when the
  // track is empty.
  if (track.samples.empty()) return a;

  const double end = a.landing ? a.landing->seconds : track.samples.back()->simSeconds;
  std::optional<std::size_t> airborne;
  std::size_t down = 0;  // the last sample up to the end
  for (std::size_t i = 0; i < track.samples.size(); ++i) {
    const FrameSample& s = *track.samples[i];
    // Samples after the touchdown count for neither the height nor the distance.
    if (s.simSeconds > end) break;
    down = i;
    // The first sample sets the value outright, so a flight wholly below sea level does not report
    // the default 0 as its highest point.
    a.highestFeet = i == 0 ? s.user.position.altitude : std::max(a.highestFeet, s.user.position.altitude);
    // It left the ground after the last sample that had it there.
    if (!airborne && s.user.heightAboveGroundFeet > 0.0) airborne = i > 0 ? i - 1 : i;
  }
  if (airborne) {
    a.airborneSeconds = end - track.samples[*airborne]->simSeconds;
    a.distanceNauticalMiles = PathFeet(track, *airborne, down) / record::kFeetPerNauticalMile;
  }
  // Climbs and cruises belong to free flight, so without a release only the figures of the whole
  // track are given.
  if (!record.release) return a;

  const double release = record.release->simSeconds;
  a.freeFlightSeconds = std::max(0.0, end - release);
  const std::vector<double> rates = TurnRates(track);
  const std::vector<Stretch> stretches = CirclingStretches(track, rates, release, end);
  double gained = 0.0;
  double climbing = 0.0;
  // Where the next cruise begins: at the first sample from the release on, and later at the end of
  // the climb before.
  std::size_t cruiseFrom = 0;
  while (cruiseFrom < track.samples.size() && track.samples[cruiseFrom]->simSeconds < release) ++cruiseFrom;
  for (const Stretch& s : stretches) {
    const Climb c = ClimbOf(track, rates, s, record.thermalRadiusFeet);
    a.circlingSeconds += c.durationSeconds;
    if (c.gainFeet > 0.0) {
      gained += c.gainFeet;
      climbing += c.durationSeconds;
    }
    a.climbs.push_back(c);
    // Cruise and climb share the sample where they meet, so no time falls between them. Circling
    // straight from the release leaves no cruise before it.
    if (s.first > cruiseFrom) a.cruises.push_back(CruiseOf(track, cruiseFrom, s.first));
    cruiseFrom = s.last;
  }
  if (down > cruiseFrom) a.cruises.push_back(CruiseOf(track, cruiseFrom, down));
  if (a.freeFlightSeconds > 0.0) a.circlingShare = a.circlingSeconds / a.freeFlightSeconds;
  // The average is weighted by time: 1000 feet in 200 s and 600 feet in 300 s make 1600 / 500 x 60
  // = 192 feet a minute, not the 210 halfway between 300 and 120.
  if (climbing > 0.0) {
    a.averageClimbFpm = gained / climbing * 60.0;
    a.averageClimbKnots = KnotsOf(gained / climbing);
  }
  return a;
}

}  // namespace

FlightAnalysis AnalyseFlight(const record::FlightRecord& record) {
  FlightAnalysis a = TrackFigures(record);
  // The result stays empty when the record has no task.
  a.task = AnalyseTask(record, a.climbs);
  a.contest = AnalyseContest(record);
  return a;
}

}  // namespace simhost::analysis
