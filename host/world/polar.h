// A glider's polar: its sink in still air against its airspeed, as glide
// computers keep it, a parabola through three measured points. Speeds in
// metres per second, sinks in metres per second downwards.
#pragma once

#include <array>
#include <optional>

namespace host::world {

inline constexpr double kGravity = 9.80665;  // m/s²
inline constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
inline constexpr double kMetresPerFoot = 0.3048;

class Polar {
 public:
  struct Point {
    double kmh;   // airspeed
    double sink;  // m/s, positive downwards
  };

  // Nullopt when the points do not make a parabola that opens upwards with
  // its least sink above zero, or the stall speed is not below the first point.
  static std::optional<Polar> FromPoints(const std::array<Point, 3>& points, double stallKmh);
  // The published polar of a two-seat trainer: 80 km/h 0.76 m/s, 125 km/h
  // 1.21 m/s, 175 km/h 2.75 m/s; stall 65 km/h.
  static Polar Default();

  // Straight flight at `airspeed`.
  double SinkAt(double airspeed) const { return (a_ * airspeed + b_) * airspeed + c_; }
  // In a bank (load factor n = 1/cos bank): n^1.5 × the sink at airspeed/√n.
  double SinkInTurn(double airspeed, double bankRadians) const;
  double StallSpeed() const { return stall_; }
  // The speed of least sink, never below the stall speed.
  double MinSinkSpeed() const;
  double BestGlideSpeed() const;
  double BestGlideRatio() const { return BestGlideSpeed() / SinkAt(BestGlideSpeed()); }
  // The speed to fly for the climb `macCready` expected at the next thermal,
  // through air sinking at `airSink` (negative: rising), into a headwind of
  // `headwind` (negative: a tailwind): the speed that makes the way there and
  // the climb after it quickest, never below the speed of least sink.
  double SpeedToFly(double macCready, double airSink = 0.0, double headwind = 0.0) const;

 private:
  Polar(double a, double b, double c, double stall) : a_(a), b_(b), c_(c), stall_(stall) {}
  double a_, b_, c_;  // sink = a v² + b v + c
  double stall_;
};

}  // namespace host::world
