// A soaring pilot for the user's glider in the host's flight model. It flies
// from what a pilot in the cockpit has: the variometer's needle, the thermal
// gauge's marks, the clouds it can see, the wind of the weather, its polar and
// the field it must be back on. It cruises from cloud to cloud, circles in
// lift, glides home in time, flies a circuit and lands into the wind.
//
// It only banks and sets the flight model's controls; the model turns and
// moves the glider. It runs before every frame, so Fly allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/records.h"
#include "host/world/world.h"

namespace host::pilot {

struct ThermalMark {
  bool active = false;
  double x = 0, y = 0;  // a thermal centre the thermal gauge shows, arc-seconds
};

// What the pilot reads before each frame.
struct Instruments {
  double simSeconds = 0;
  double frameSeconds = 1.0 / 60;         // the frame about to be flown
  std::optional<double> needleFpm;        // the variometer; nullopt until it shows anything
  std::array<ThermalMark, 3> thermals{};  // from the thermal gauge
};

// The field.
struct Home {
  frame::Position runwayFirst, runwaySecond;  // the runway's two ends (centre line), ground altitudes
  double fieldElevationFeet = 0;
};

// A place of a task as the pilot flies it. Its zone is the pilot's own
// reckoning of "there": a little inside the true one, so that what it counts
// as reached is reached.
struct CoursePoint {
  enum class Zone { kLine, kCylinder, kSector };
  std::string name;
  frame::Position centre{};
  Zone zone = Zone::kCylinder;
  double radiusFeet = 0;  // a line's half length
};

// A field it may land on when it cannot stay up.
struct LandingField {
  std::string name;
  Home home;
};

struct SoaringSettings {
  std::vector<std::string> cloudModels{"thermal_cloud"};  // world objects by model that the pilot takes for clouds
  double macCreadyKnots = 2.0;                            // the climb it expects
  bool macCreadyAuto = false;       // from the climbs it gets, as glide computers do; macCreadyKnots until the first
  double safetyHeightFeet = 500.0;  // over the field at the end of the final glide
  std::optional<double> homeAfterSeconds;  // head home then; else decided from flightSeconds
  double flightSeconds = 3600.0;           // the flight's length; be on the ground, at rest, before it ends
  double thermalRadiusFeet = 3038.0;       // a thermal column's radius
  // A task: start, turnpoints, finish. Empty: it soars around the field and
  // comes home in time. With a task it flies it for as long as it stays up,
  // or until homeAfterSeconds (else 15 minutes before the flight's end) when
  // it lands out.
  std::vector<CoursePoint> course;
  double deviationFeet = 3.0 * 6076.0;  // off the course to a cloud, at most, either side
  std::vector<LandingField> fields;     // where it may land out, the home field among them
};

enum class SoaringMode {
  kCruise,
  kCircling,
  kFinalGlide,
  kCircuit,
  kLanding,
  kRoundOut,
  kHoldOff,
  kLandingRoll,
  kAtRest
};
const char* SoaringModeName(SoaringMode mode);

class SoaringPilot {
 public:
  static constexpr double kBankLimitDegrees = 30.0;   // for heading changes
  static constexpr double kBankRateDegrees = 15.0;    // per second, at most
  static constexpr double kCircleBankDegrees = 20.0;  // wide: the columns are, and a shallow bank sinks less
  static constexpr double kClimbToCircleFpm = 100.0;  // the needle must show this inside a column
  static constexpr double kLeaveBelowCeilingFeet = 80.0;
  static constexpr double kArrivalHeightFeet = 1000.0;  // over the field at a cloud, to work its thermal
  static constexpr double kClimbedAgainFeet = 30000.0;  // a thermal climbed in before counts as this much farther
  static constexpr double kLowFeet = 1200.0;            // over the field: below it any lift is taken
  static constexpr double kPartialClimbFeet = 450.0;    // climbed in a slow thermal before it tries another
  static constexpr double kWeakestClimbFpm = 50.0;      // lift weaker than this, or half the expected, is left
  static constexpr double kLeastMacCreadyKnots = 0.5;   // the climbs it expects after one, within these
  static constexpr double kMostMacCreadyKnots = 10.0;
  static constexpr double kInfinitySeconds = 1e18;
  static constexpr double kHoldTargetSeconds = 20.0;  // a new target is flown to at least this long
  static constexpr double kPassedFeet = 2000.0;       // nearer than this, a cloud it cannot climb under is passed
  static constexpr double kJustLeftMarginFeet =
      300.0;  // the thermal just left is not sought again above its ceiling less this
  static constexpr double kWeakClimbSeconds = 120.0;  // the climb averaged over this long decides weak lift
  static constexpr double kNoClimbSeconds =
      20.0;  // circling without a cloud this long without gaining this is given up
  static constexpr double kNoClimbFeet = 20.0;
  static constexpr double kNettoSeconds = 3.0;  // the netto vario's time constant
  static constexpr double kCircuitAndLandingSeconds = 360.0;
  // The circuit: downwind this far to the side, the final turn this far before the
  // threshold, aiming this far past it.
  static constexpr double kDownwindOffsetFeet = 3000.0;
  static constexpr double kFinalLengthFeet = 5000.0;
  static constexpr double kShortFinalFeet = 2500.0;  // when too low for the whole circuit
  static constexpr double kAimPastThresholdFeet = 400.0;
  static constexpr double kFinalGlideRatio = 10.0;    // the planned path over the ground on final
  static constexpr double kCircuitGlideRatio = 18.0;  // and on downwind and base
  static constexpr double kApproachKmh = 100.0;
  // The final glide: no faster than this (the airbrake spends what speed
  // cannot), and its safety height spent over the last of the way home.
  static constexpr double kFastestKmh = 200.0;
  static constexpr double kReserveSpentFeet = 60000.0;
  // Round a task: short of the glide by more than this, it cruises again.
  static constexpr double kFinalGlideShortFeet = 300.0;
  static constexpr double kJoinFeet = 1500.0;  // from the circuit's entry, where it joins
  // The landing: the round-out takes the sink off over about this long, the
  // hold-off keeps the wheel this high while the speed goes, and it lets
  // the glider settle at this times the stall speed.
  static constexpr double kRoundOutSeconds = 1.5;
  static constexpr double kHoldOffFeet = 1.0;
  static constexpr double kTouchdownStalls = 1.1;

  // world.userFlight must be set.
  SoaringPilot(world::World& world, Home home, SoaringSettings settings);

  // Sets the user's bank and the model's controls, never the position.
  void Fly(const Instruments& instruments);

  SoaringMode Mode() const { return mode_; }
  // Why the mode last changed, for the console.
  const char* LastChange() const { return lastChange_.data(); }
  // During the last Fly.
  bool ModeChanged() const { return modeChanged_; }
  // A place of the task reached during the last Fly, told apart from the mode's news.
  bool CourseNews() const { return courseNews_; }
  const char* LastCourseNews() const { return courseText_.data(); }
  // The MacCready setting it flies by now, knots.
  double MacCreadyKnots() const { return CruiseMacCreadyKnots(); }
  // The task: the place it flies to next (course().size() once finished),
  // and the field chosen to land out on, if any.
  std::size_t NextCoursePoint() const { return next_; }
  const LandingField* Outlanding() const { return outlanding_; }
  // What the netto vario shows: the air's vertical movement, m/s up.
  double NettoMetresPerSecond() const { return netto_; }

  // The height over the field at which it joins the circuit.
  double CircuitHeightFeet() const;
  // The final-glide computer: the altitude needed here to glide to the
  // circuit's entry at the speed to fly for the MacCready setting and the
  // wind, with the safety height over the circuit height left; and how long
  // that glide takes.
  double FinalGlideNeedFeet(const frame::Position& from) const;
  double FinalGlideSeconds(const frame::Position& from) const;
  struct HomeGlide {
    double spareFeet;  // over what the glide needs
    double speed;      // m/s, that spends the spare on the way
    double airbrake;   // what the fastest speed leaves to spend
    double seconds;    // to the entry, so flown
  };
  // How it flies home from here: the spare spent on speed, and past the
  // fastest on the airbrake, to reach the circuit at its height.
  HomeGlide PlanHomeGlide(const world::WorldObject& user) const;

 private:
  struct Thermal {
    frame::Position centre{};   // fixed to the ground
    double ceilingFeet = 0;     // where its lift ends; infinite when no cloud shows it
    std::uint32_t cloudId = 0;  // 0: a gauge mark without a cloud
  };
  struct Glide {
    double lossFeet, seconds;
  };

  void SetMode(SoaringMode mode, const char* format, ...) __attribute__((format(printf, 3, 4)));

  void FlyCruise(world::WorldObject& user, const Instruments& in);
  void FlyCircling(world::WorldObject& user, const Instruments& in);
  void FlyFinalGlide(world::WorldObject& user, const Instruments& in);
  void FlyCircuit(world::WorldObject& user, const Instruments& in);
  void FlyLanding(world::WorldObject& user, const Instruments& in);
  // The round-out and hold-off: elevator (the airspeed held) and airbrake.
  void FlyFlare(double heightFeet, double seconds);

  bool TimeToGoHome(const world::WorldObject& user, const Instruments& in) const;
  void StartFinalGlide(const world::WorldObject& user, const char* why);
  // Fills `out` with the cloud to fly to; false when none is in reach.
  bool BestCloud(const world::WorldObject& user, const Instruments& in, Thermal& out) const;
  // The thermal the glider is in and the needle confirms; false when none.
  bool ThermalHere(const world::WorldObject& user, const Instruments& in, Thermal& out) const;
  Thermal CloudThermal(const world::WorldObject& cloud, const Instruments& in) const;
  bool IsCloud(const world::WorldObject& object) const;
  bool JustLeft(const Thermal& thermal, double altitude) const;
  bool Climbed(const Thermal& thermal) const;

  // ---- the task (soaring_task.cpp) ----
  bool OnTask() const { return !settings_.course.empty() && outlanding_ == nullptr; }
  bool TaskLeft() const { return OnTask() && next_ < settings_.course.size(); }
  void PlanCourse();
  // Counts a place reached and tells it; true when it was.
  bool AdvanceCourse(const world::WorldObject& user);
  bool InCourseZone(std::size_t point, const frame::Position& at) const;
  // Where it flies: the next place of the task, else the circuit's entry.
  frame::Position Goal() const;
  // The glide from `from` round the rest of the task to the circuit's entry.
  Glide GlideRound(const frame::Position& from, double macCready) const;
  // A cloud off the leg by more than the deviation, or behind the glider, is not taken.
  bool OnCourse(const world::WorldObject& user, const frame::Position& cloud) const;
  // The field in reach with the most height to spare, and that height; null when none is.
  double BestField(const world::WorldObject& user, const LandingField** best) const;
  // With no cloud in reach: to a field while one is in reach with a little
  // to spare, or to the open ground ahead when none is and it is low.
  bool LandOutNow(const world::WorldObject& user);
  // The flight's end near, or the time to head home come, while on a task.
  bool TaskTimeUp(const Instruments& in) const;
  // To the field with the most to spare, or with none in reach the open ground ahead.
  bool LandOutAnyway(const world::WorldObject& user, const char* why);
  void LandInTheOpen(const world::WorldObject& user, const char* why);
  void LandOut(const world::WorldObject& user, const LandingField& field, double spare, const char* why);

  // Lands into the wind; the circuit on the side the glider comes from.
  void PlanCircuit(const frame::Position& from);
  // The height over the field the circuit plan wants on leg `leg` at `at`.
  double PlannedHeight(int leg, const frame::Position& at) const;
  // Steers along the leg from `a` to `b`, pulled onto it within about `captureFeet`.
  void FollowLeg(world::WorldObject& user, const frame::Position& a, const frame::Position& b, double captureFeet,
                 double airspeed, double bankLimit, double seconds);
  void SetAirbrakeFor(const world::WorldObject& user, double plannedHeight, double ratio, double airspeed);

  Glide GlideTo(const frame::Position& from, const frame::Position& to, double macCready) const;
  // The same along a way of `north` and `east` feet, `feet` long.
  Glide GlideAlong(double north, double east, double feet, double macCready) const;
  // The heading that makes good `track` over the ground at `airspeed` (m/s).
  double HeadingForTrack(double track, double airspeed) const;
  void SteerHeading(world::WorldObject& user, double heading, double bankLimit, double seconds);
  void SteerBank(world::WorldObject& user, double bank, double seconds);
  void SetAirspeed(double metresPerSecond);
  double CirclingSpeed() const;
  // The climb expected at the next thermal: the setting, or with the setting
  // "auto" the average of the climbs so far.
  double CruiseMacCreadyKnots() const;
  // The same with `feet` more climbed in `seconds` more.
  double MacCreadyWith(double feet, double seconds) const;
  // The final glide's need at a MacCready setting of its own.
  double FinalGlideNeedFeet(const frame::Position& from, double macCready) const;
  // The netto vario: the air's own vertical movement, from the total energy
  // (altitude and airspeed) and the glider's sink through the air by its
  // polar, smoothed as a glide computer shows it.
  void ReadNetto(const world::WorldObject& user, const Instruments& in);

  world::World& world_;
  Home home_;
  SoaringSettings settings_;
  const world::Polar polar_;
  SoaringMode mode_ = SoaringMode::kCruise;
  bool modeChanged_ = false;
  std::array<char, 160> lastChange_{};

  // Cruise and circling.
  bool hasTarget_ = false;
  Thermal target_{};
  double targetSince_ = -kInfinitySeconds;
  Thermal circled_{};
  bool repositioning_ = false;  // flying back toward the centre before circling on
  double lowestHere_ = 0;       // since it began circling in this thermal
  double circlingSince_ = 0;
  double highestHere_ = 0, highestSince_ = 0;                // the highest it has climbed to in this thermal, and when
  double climbedFeet_ = 0, climbedSeconds_ = 0;              // in the thermals that gave a climb, so far
  double windowStartSeconds_ = 0, windowStartAltitude_ = 0;  // when there is no needle
  bool hasLeft_ = false;
  Thermal left_{};
  std::array<frame::Position, 16> climbed_{};  // centres of the thermals it has circled in
  std::size_t climbedCount_ = 0;

  // The netto vario: the total energy and own sink of the frame before; m/s up.
  bool nettoRead_ = false;
  double energyMetres_ = 0, energySeconds_ = 0, ownSink_ = 0;
  double netto_ = 0;

  // The circuit: threshold, the far end, the landing direction and the side.
  frame::Position threshold_{}, farEnd_{};
  double landingBearing_ = 0;
  double side_ = -1.0;  // -1: downwind on the left of the landing direction
  double finalLength_ = kFinalLengthFeet;
  frame::Position entry_{}, baseTurn_{}, finalTurn_{}, aim_{};
  int leg_ = 0;  // 0 downwind, 1 base
  // The task: each place's aim and the sector's outer direction; the next place.
  std::array<frame::Position, 12> aims_{};
  std::array<double, 12> outward_{};
  std::size_t next_ = 0;
  const LandingField* outlanding_ = nullptr;
  bool courseNews_ = false;
  std::array<char, 160> courseText_{};
  LandingField openField_;   // its name set once, so that choosing it allocates nothing
  bool descending_ = false;  // circling down at the entry with the airbrake out
};

}  // namespace host::pilot
