/*
 * Builds a made-up flight whose every position follows from the time alone, so that tests can work
 * out expected values by arithmetic. Glider and Tug give positions in feet from the runway's
 * start, and FromRunway turns them into map coordinates. SyntheticFlight samples both once a frame
 * and takes speed, heading and pitch from the step since the frame before. The moments, weather
 * changes and totals are then filled in from the same constants and functions, so a change to the
 * path has to keep its legs, the times in the header and these figures in step.
 */
#include "tests/simhost/flight_fixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace simhost_test {
namespace {

using namespace simhost::record;

// 6076 ft is a nautical mile, taken as one arc-minute, so an arc-second is about 101.3 ft. The
// same scale serves north and east, with no narrowing by latitude.
constexpr double kFeetPerArcSecond = 6076.0 / 60.0;
constexpr double kRunwayX = 6000.0, kRunwayY = 6000.0;  // arc-seconds
constexpr double kPi = std::numbers::pi;

struct Feet {
  double north, east, altitude;
};

Feet Lerp(const Feet& a, const Feet& b, double f) {
  return {a.north + (b.north - a.north) * f, a.east + (b.east - a.east) * f,
          a.altitude + (b.altitude - a.altitude) * f};
}

// The clamp keeps Lerp from running past either end of a leg. The two times must differ, or this
// divides by zero.
double Fraction(double t, double from, double to) { return std::clamp((t - from) / (to - from), 0.0, 1.0); }

// The glider: on the ground, rolling, on tow north with a climb of 500 ft/min,
// gliding on to the thermal, then circles of 500 ft radius climbing 300 ft/min.
constexpr Feet kRollEnd{2500.0, 0.0, kFieldElevation + 5.0};
// The tow leg is 240 s from t = 40 at 110 ft/s, about 65 knots, which puts the release 28,900 ft
// north and 2020 ft above the field. The 240 is written out, so it has to agree with kRelease.
constexpr Feet kReleasePoint{2500.0 + 240.0 * 110.0, 0.0, kFieldElevation + 5.0 + 240.0 * 500.0 / 60.0 + 15.0};
constexpr double kCircleStart = 320.0;
// The glide loses 200 ft/min for 40 s, about 133 ft. It ends 500 ft south of the thermal's centre,
// where the circle begins, so the path has no jump.
constexpr Feet kCircleEntry{kThermalNorth - 500.0, kThermalEast, kReleasePoint.altitude - 40.0 * 200.0 / 60.0};

Feet Glider(double t, double& climbFpm) {
  using namespace moment;
  if (t < kTowStart) {
    climbFpm = 0.0;
    return {0.0, 0.0, kFieldElevation};
  }
  if (t < 40.0) {
    climbFpm = 0.0;
    const double f = Fraction(t, kTowStart, 40.0);
    // Squaring the fraction gives a steady acceleration from rest: halfway through the roll's time
    // the glider has covered a quarter of its distance.
    return Lerp({0.0, 0.0, kFieldElevation}, kRollEnd, f * f);
  }
  if (t < kRelease) {
    climbFpm = 500.0;
    return Lerp(kRollEnd, kReleasePoint, Fraction(t, 40.0, kRelease));
  }
  if (t < kCircleStart) {
    climbFpm = -200.0;
    return Lerp(kReleasePoint, kCircleEntry, Fraction(t, kRelease, kCircleStart));
  }
  climbFpm = 300.0;
  const double angle = (t - kCircleStart) * 0.19;  // from the south of the centre
  // At angle 0 this is kCircleEntry. The angle then takes the glider east and north about the
  // centre, a left turn, at 500 * 0.19 = 95 ft/s, with a full circle about every 33 s. The 5 ft/s
  // of climb is the 300 ft/min reported above.
  return {kThermalNorth - 500.0 * std::cos(angle), kThermalEast + 500.0 * std::sin(angle),
          kCircleEntry.altitude + (t - kCircleStart) * 5.0};
}

// The tow aircraft: 200 ft ahead of the glider on tow, then back to the base
// point, in to the touchdown point, the roll-out and gone.
constexpr Feet kBase{-5000.0, -2500.0, kFieldElevation + 800.0};
constexpr Feet kTouchdown{500.0, 0.0, kFieldElevation};
constexpr Feet kStop{2000.0, 0.0, kFieldElevation};

bool Tug(double t, Feet& at) {
  using namespace moment;
  double unused = 0.0;
  if (t < kRelease) {
    at = Glider(std::max(t, kTowStart), unused);
    at.north += 200.0;
    return true;
  }
  if (t < 507.0) {
    // The leg starts 200 ft ahead of the release point, where the tow left the aircraft, so its
    // track is continuous through the release.
    at = Lerp(Feet{kReleasePoint.north + 200.0, 0.0, kReleasePoint.altitude}, kBase, Fraction(t, kRelease, 507.0));
  } else if (t < kTugTouchdown) {
    at = Lerp(kBase, kTouchdown, Fraction(t, 507.0, kTugTouchdown));
  } else if (t < kTugStopped) {
    at = Lerp(kTouchdown, kStop, Fraction(t, kTugTouchdown, kTugStopped));
  } else {
    // The aircraft is already absent at kTugStopped itself, and `at` is left as the caller had it.
    return false;
  }
  return true;
}

AircraftSample Aircraft(const Feet& now, const Feet& before, double dt) {
  AircraftSample a;
  a.present = true;
  a.position = FromRunway(now.north, now.east, now.altitude);
  const double dn = now.north - before.north, de = now.east - before.east;
  // The angle runs clockwise from north, and the added turn with fmod brings it into 0 to 2 pi:
  // due west comes out of atan2 as -pi/2 and is stored as 3 pi/2.
  a.headingRadians = dn == 0.0 && de == 0.0 ? 0.0 : std::fmod(std::atan2(de, dn) + 2.0 * kPi, 2.0 * kPi);
  a.speedKnots = std::hypot(dn, de) / dt * 3600.0 / 6076.0;
  // Pitch is negative when climbing. The tiny floor stands in for the distance when the aircraft
  // has not moved over the ground.
  a.pitchRadians = -std::atan2(now.altitude - before.altitude, std::max(std::hypot(dn, de), 1e-9));
  a.heightAboveGroundFeet = std::max(0.0, now.altitude - kFieldElevation);
  return a;
}

Phase GliderPhase(double t) {
  using namespace moment;
  if (t < kTowStart) return Phase::kOnGround;
  if (t < kRelease) return Phase::kTow;
  return t < kCircleStart ? Phase::kCruise : Phase::kCircling;
}

// A little cooler and windier at each change.
WeatherSample Weather(double t) {
  // The step is 1 at the change and rises by one each 600 s after it, so the first figure goes 75,
  // 72, 69.
  const int k = t < moment::kWeatherChange ? 0 : 1 + static_cast<int>((t - moment::kWeatherChange) / 600.0);
  return WeatherSample{75 - 3 * k, 41 - k, 270 - 5 * k, 8 + 2 * k, 12 + 2 * k, 7500 - 300 * k, 2000 - 100 * k};
}

}  // namespace

MapPoint FromRunway(double north, double east, double altitude) {
  return MapPoint{kRunwayX + north / kFeetPerArcSecond, kRunwayY + east / kFeetPerArcSecond, altitude};
}

FlightRecord SyntheticFlight(double frameSeconds, double untilSeconds) {
  FlightRecord r;
  r.scenarioName = "Synthetic thermal flight";
  r.fieldElevationFeet = kFieldElevation;
  r.thermalRadiusFeet = kThermalRadiusFeet;
  r.runways.push_back({FromRunway(0.0, 0.0), FromRunway(kRunwayLengthFeet, 0.0)});
  r.basePoint = FromRunway(kBase.north, kBase.east);
  r.touchdownPoint = FromRunway(kTouchdown.north, kTouchdown.east);

  const long frames = std::lround(untilSeconds / frameSeconds);
  r.samples.reserve(static_cast<std::size_t>(frames));
  for (long f = 1; f <= frames; ++f) {
    // Multiplying the frame number avoids the error that adding frameSeconds over 108,000 frames
    // would build up. Sample i is at (i + 1) * frameSeconds, so there is none at time 0.
    const double t = static_cast<double>(f) * frameSeconds;
    FrameSample s;
    s.frame = f;
    s.simSeconds = t;
    s.frameSeconds = frameSeconds;
    s.phase = GliderPhase(t);
    double climb = 0.0, unused = 0.0;
    const Feet glider = Glider(t, climb);
    s.user = Aircraft(glider, Glider(t - frameSeconds, unused), frameSeconds);
    s.user.bankRadians = s.phase == Phase::kCircling ? -30.0 * kPi / 180.0 : 0.0;
    s.user.groundSpeedKnots = s.user.speedKnots;  // the air stands still, whatever the weather says
    s.user.verticalSpeedFpm = climb;
    Feet tug{}, tugBefore{};
    if (Tug(t, tug)) {
      if (!Tug(t - frameSeconds, tugBefore)) tugBefore = tug;
      s.tug = Aircraft(tug, tugBefore, frameSeconds);
    }
    s.hasNeedle = t >= 5.0;
    // A missing needle is stored as 0, which is also a real reading on the ground, so hasNeedle
    // has to be asked first.
    s.needle = s.hasNeedle ? climb : 0.0;
    // The thermal east of the way appears first, the one ahead later; the
    // third slot stays empty.
    if (t >= 100.0) s.thermals[0] = ThermalSample{true, FromRunway(20000.0, 15000.0).x, FromRunway(20000.0, 15000.0).y};
    if (t >= 200.0) {
      const MapPoint centre = FromRunway(kThermalNorth, kThermalEast);
      s.thermals[1] = ThermalSample{true, centre.x, centre.y};
    }
    // A change due with the last frame is not reached: the flight ends.
    s.weather = Weather(std::min(t, untilSeconds - 1.0));
    r.samples.push_back(s);
  }

  double unused = 0.0;
  Feet at{};
  const Feet start = Glider(moment::kTowStart, unused);
  // The moments are set whatever untilSeconds is, so a flight cut short before the tow aircraft
  // stops would carry moments that its samples never reach.
  r.towStart = Moment{moment::kTowStart, FromRunway(start.north, start.east, start.altitude)};
  r.release = Moment{moment::kRelease, FromRunway(kReleasePoint.north, kReleasePoint.east, kReleasePoint.altitude)};
  Tug(moment::kTugTouchdown, at);
  r.tugTouchdown = Moment{moment::kTugTouchdown, FromRunway(at.north, at.east, at.altitude)};
  // Tug gives no position at this time, so the stop is taken from kStop directly.
  r.tugStopped = Moment{moment::kTugStopped, FromRunway(kStop.north, kStop.east, kStop.altitude)};
  r.weather.push_back({0.0, Weather(0.0)});
  // The strict comparison leaves out a change that falls exactly on the end, in step with the
  // samples.
  for (double t = moment::kWeatherChange; t < untilSeconds; t += 600.0) r.weather.push_back({t, Weather(t)});
  r.needleValues = static_cast<long>(
      std::count_if(r.samples.begin(), r.samples.end(), [](const FrameSample& s) { return s.hasNeedle; }));
  // The climb is counted from the start of the circles at 5 ft/s: a flight of 1800 s gives (1800 -
  // 320) * 5 = 7400 ft.
  r.bestThermalClimbFeet = std::max(0.0, (untilSeconds - kCircleStart) * 5.0);
  return r;
}

simhost::task::Task SyntheticTask() {
  using simhost::task::ZoneKind;
  const auto at = [](const char* name, double north, double east, ZoneKind zone, double radiusFeet) {
    const MapPoint p = FromRunway(north, east);
    return simhost::task::TaskPoint{name, p.x, p.y, zone, radiusFeet};
  };
  // The start line lies 1100 ft north of the release point, so the glider crosses it early in the
  // glide. The 500 ft circles fit inside the 1000 ft cylinder at Thermal, while Farm, well to the
  // east, is never reached.
  return {at("Line", 30000.0, 0.0, ZoneKind::kLine, 3000.0),
          {at("Thermal", kThermalNorth, kThermalEast, ZoneKind::kCylinder, 1000.0),
           at("Farm", 20000.0, 15000.0, ZoneKind::kSector, 3000.0)},
          at("Field", 0.0, 0.0, ZoneKind::kLine, 2000.0)};
}

}  // namespace simhost_test
