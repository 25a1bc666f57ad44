/*
 * Flies the gliders by a repeating cycle of choosing, turning and holding, advanced one frame per
 * PilotStep call. ChooseManoeuvre takes glider 0 through a tow leg, a return or an approach and
 * passes the others to Follower; the result goes into the PilotRecord as heading, hold and turn
 * direction. TurnTowards then shifts the GliderRecord's heading and bank until the target is
 * reached, and the end of the hold asks for the next choice. Pilots and gliders are matched by
 * index, and the runway and circuit points in LaunchState must be set before the first step.
 */
#include "towlane/glider_pilot.h"

#include <numbers>

#include "frame/platform.h"
#include "frame/services.h"
#include "towlane/launch_objects.h"
#include "towlane/tow_controller.h"

namespace towlane {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegree = kPi / 180.0;

// n must not be 0. With a non-negative draw the result runs from 0 to n - 1, so Draw(5) gives 0 to
// 4.
int Draw(int n) { return frame::PluginRandom().Draw() % n; }

GliderRecord& GliderOf(const PilotRecord& pilot) { return GliderTable::gliders[pilot.index]; }

double FieldElevation() { return State().runwayReference.altitude; }

frame::PolarOffset Offset(const frame::Position& from, const frame::Position& to) {
  frame::PolarOffset offset{};
  frame::HostGetPolarOffset(&from, &to, &offset);
  return offset;
}

// towStep selects the leg: step 0 keeps the user's heading for 60 seconds, steps 1 to 4 add 0 to 4
// degrees, steps 5 to 14 subtract as much, and later steps go straight on. Legs after the first
// are held for 120 seconds.
Manoeuvre TowLeg(GliderRecord& g) {
  LaunchState& s = State();
  const double u = s.userOrientation.heading;
  const int step = s.towStep;
  Manoeuvre m{120.0, u, 0.0};
  if (step == 0) {
    m.hold = 60.0;
  } else if (step <= 4) {
    m.heading = u + Draw(5) * kDegree;
  } else if (step <= 14) {
    m.heading = u - Draw(5) * kDegree;
  }
  m.turn = TurnDirection(g, m.heading);
  g.targetPitch = static_cast<float>(1.125 * -0.068);
  s.towStep += 1;
  return m;
}

Manoeuvre Return(GliderRecord& g) {
  frame::HostGetObjectPosition(g.objectHandle, &g.position);
  const frame::PolarOffset r = Offset(g.position, State().touchdownPoint);
  const double heading = r.bearing + 0.17444;
  g.targetPitch = static_cast<float>(r.elevation / 2.5);
  return {10.0, heading, static_cast<double>(TurnDirection(g, heading))};
}

Manoeuvre Approach(GliderRecord& g) {
  LaunchState& s = State();
  frame::HostGetObjectPosition(g.objectHandle, &g.position);
  const float d = static_cast<float>(frame::HostGetDistance(&g.position, &s.basePoint));
  Manoeuvre m{};
  // onFinal latches: once within 750 of the base point the glider keeps aiming at touchdown, even
  // when the distance grows past 750 again. Without the latch it would turn back to the base
  // point.
  if (g.onFinal != 0 || d < 750.0f) {
    const frame::PolarOffset r = Offset(g.position, s.touchdownPoint);
    g.targetPitch = static_cast<float>(r.elevation);
    m.heading = r.bearing;
    m.hold = 5.0;
    g.onFinal = 1;
  } else {
    // ComputeCircuitPoints sets only x and y of the base point, so its altitude is filled in here:
    // 1200 - 300, or 900 above the field.
    s.basePoint.altitude = FieldElevation() + kFieldCircuitHeight - 300.0;
    const frame::PolarOffset r = Offset(g.position, s.basePoint);
    g.targetPitch = static_cast<float>(r.elevation);
    m.heading = r.bearing;
    m.hold = 10.0;
  }
  m.turn = s.circuitSide;
  return m;
}

// Toward glider 0.
Manoeuvre Join(GliderRecord& g) {
  GliderRecord& leader = GliderTable::gliders[0];
  frame::HostGetObjectPosition(leader.objectHandle, &leader.position);
  frame::HostGetObjectPosition(g.objectHandle, &g.position);
  const double heading = Offset(g.position, leader.position).bearing;
  const double hold = Draw(10) + 1;
  return {hold, heading, static_cast<double>(TurnDirection(g, heading))};
}

// Away from the glider ahead.
Manoeuvre Separate(GliderRecord& g) {
  GliderRecord& ahead = GliderTable::gliders[g.index - 1];
  frame::HostGetObjectPosition(ahead.objectHandle, &ahead.position);
  frame::HostGetObjectPosition(g.objectHandle, &g.position);
  // Join measures from this glider to the leader. Here the arguments are swapped, so the bearing
  // points away from the glider ahead.
  const double heading = Offset(ahead.position, g.position).bearing;
  const double hold = Draw(10) + 1;
  return {hold, heading, static_cast<double>(TurnDirection(g, heading))};
}

// Gliders 1 and 2 keep company with the one ahead of them.
Manoeuvre Follower(GliderRecord& g, float aboveField) {
  LaunchState& s = State();
  // PlaceGliders creates world objects for indices 0 to 2 only and StepGliders skips gliders
  // without one, which keeps this index at 0 or 1.
  const int follow = g.index - 1;  // follow radius 0 belongs to glider 1
  float d = 0.0f;
  frame::HostGetDistanceToNamedObject(g.index == 1 ? "GLD1" : "GLD2", &g.position, &d);
  if (d < s.followRadius[follow]) return Separate(g);
  if (aboveField < kFieldCircuitHeight) {
    // Once glider 1 is on its approach, glider 2 may close in to 20 instead of breaking away at
    // 750. ChooseManoeuvre does the same for glider 1 when glider 0 approaches.
    if (g.index == 1) s.followRadius[1] = 20.0f;
    return Approach(g);
  }
  return Join(g);
}

}  // namespace

void PilotStep(PilotRecord& p, std::int32_t now) {
  GliderRecord& g = GliderOf(p);
  if (p.wantsManoeuvre != 0) ChooseManoeuvre(p, g.onTow);
  // An exact comparison works here because TurnTowards finishes by assigning the target itself to
  // the heading.
  if (g.orientation.heading != p.targetHeading) {
    p.turnDone = TurnTowards(p, p.targetHeading, p.turn);
    p.wantsManoeuvre = 0;
    g.orientation.pitch = g.targetPitch;
    g.speed = g.targetSpeed;
    PushAttitude(g);
  }
  if (p.turnDone != 0) {
    // The hold counts whole seconds from the end of the turn, with a strict comparison: a hold of
    // 60 begun at 1000 still runs at 1060 and ends at 1061.
    p.holdStart = now;
    p.turnDone = 0;
    p.holding = 1;
  }
  // Unsigned, so a hold that spans midnight ends at once.
  if (p.holding != 0 && static_cast<float>(static_cast<std::uint32_t>(now - p.holdStart)) > p.hold) {
    p.wantsManoeuvre = 1;
    p.holding = 0;
  }
}

void ChooseManoeuvre(PilotRecord& p, std::uint8_t onTow) {
  LaunchState& s = State();
  GliderRecord& g = GliderOf(p);
  frame::HostGetObjectPosition(p.objectHandle, &g.position);
  // StepGliders compares this stored height with 0 to start the landing roll, so a touchdown is
  // noticed only when a manoeuvre is chosen.
  frame::HostGetObjectHeightAboveGround(p.objectHandle, &p.heightAboveGround);
  const float aboveField = static_cast<float>(g.position.altitude - FieldElevation());

  Manoeuvre m{};
  if (p.index == 0) {
    if (onTow != 0) {
      m = TowLeg(g);
    } else if (aboveField < kFieldCircuitHeight) {
      m = Approach(g);
      s.followRadius[0] = 20.0f;
    } else {
      m = Return(g);
    }
  } else {
    m = Follower(g, aboveField);
  }

  g.manoeuvreHeading = m.heading;
  g.manoeuvreHold = static_cast<float>(m.hold);
  g.manoeuvreTurn = static_cast<std::int32_t>(m.turn);
  p.targetHeading = g.manoeuvreHeading;
  p.hold = g.manoeuvreHold;
  p.turn = g.manoeuvreTurn;
}

// A nonzero turn lowers the heading with positive bank; zero raises it with negative bank. The
// steeper the bank, the larger the step: 0.004 radians when level, 0.0065 at a bank of 0.5.
std::uint8_t TurnTowards(PilotRecord& p, double target, std::int32_t turn) {
  GliderRecord& g = GliderOf(p);
  double& h = g.orientation.heading;
  double& b = g.orientation.bank;
  const bool outside = WithinHeading(h, target, kHeadingTolerance) == 0;
  if (turn != 0) {
    if (outside && p.rollInAllowed != 0) {
      h -= b / 200.0 + 0.004;
      if (h < 0.0) h += kTwoPi;
      // The limit is tested before the step, so the bank can pass it by less than 0.02: 0.78 is
      // still below 0.7854 and becomes 0.80.
      if (b < kBankLimit) b += 0.02;
      return 0;
    }
    if (b > kRollOutBank) {
      // Blocks a new roll-in while the wings come level, even if the heading leaves the tolerance
      // window meanwhile. The final snap below lifts the block.
      p.rollInAllowed = 0;
      h -= b / 200.0 + 0.004;
      if (h < 0.0) h += kTwoPi;
      if (b > 0.0) {
        b -= 0.02;
      } else {
        p.rollInAllowed = 1;
      }
      return 0;
    }
  } else {
    if (outside && p.rollInAllowed != 0) {
      h += 0.004 - b / 200.0;
      if (h >= kTwoPi) h -= kTwoPi;
      if (b > -kBankLimit) b -= 0.02;
      return 0;
    }
    if (b < -kRollOutBank) {
      p.rollInAllowed = 0;
      h += 0.004 - b / 200.0;
      if (h >= kTwoPi) h -= kTwoPi;
      if (b < 0.0) {
        b += 0.02;
      } else {
        p.rollInAllowed = 1;
      }
      return 0;
    }
  }
  b = 0.0;
  h = target;
  p.rollInAllowed = 1;
  return 1;
}

std::uint8_t WithinHeading(double a, double b, double tolerance) {
  if (b >= tolerance) return (b - tolerance < a && a < b + tolerance) ? 1 : 0;
  // A target below the tolerance has its lower edge under zero, so the window splits in two and
  // either part counts. For target 0.1 the edge -0.0745 wraps to about 6.209, and both 6.25 and
  // 0.2 are inside.
  const double x = frame::HostNormalizeAngle(static_cast<float>(b - tolerance));
  return (x < a || a < b + tolerance) ? 1 : 0;
}

std::int32_t TurnDirection(const GliderRecord& g, double heading) {
  frame::Orientation o{};
  frame::HostGetObjectOrientation(g.objectHandle, &o);
  const double c = frame::HostNormalizeAngle(static_cast<float>(o.heading));
  // From heading 1.0, a target of 2.0 gives 0, while 3.0 lies beyond 1.0 + pi / 2, about 2.57, and
  // gives 1.
  if (heading > c) return c + kPi / 2.0 < heading ? 1 : 0;
  return 1;
}

}  // namespace towlane
