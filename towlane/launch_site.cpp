/*
 * Builds and tears down the launch whenever the requested glider count differs from the one last
 * built. ApplyGliderCount drives the sequence: it finds the runway, draws the models, allocates
 * the glider table, places the world objects and finally creates the pilots. The steps hand
 * results on through LaunchState and the static GliderTable members, so their order matters. A
 * count of 0 runs only the parts that free things.
 */
#include "towlane/launch_site.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>

#include "frame/platform.h"
#include "frame/services.h"
#include "towlane/launch_objects.h"
#include "towlane/tow_controller.h"

namespace towlane {
namespace {

constexpr double kPi = std::numbers::pi;

// One entry per model variant 1 to 3, and one for any other value.
constexpr const char* kModelFiles[4] = {kModelFile, kModelFile, kModelFile, kModelFile};

// Variants 1 to 3 map to entries 0 to 2; any other value, including the 0 of an undrawn variant,
// takes entry 3.
const char* ModelFileOf(std::int32_t variant) {
  return (variant >= 1 && variant <= 3) ? kModelFiles[variant - 1] : kModelFiles[3];
}

void SetHorizontal(frame::Position& p, std::pair<double, double> xy) {
  p.x = xy.first;
  p.y = xy.second;
}

}  // namespace

// A negative distance goes backwards: from (1000, 500) with heading 0 and distance -75 the result
// is (925, 500).
std::pair<double, double> OffsetAlongHeading(double first, double second, double heading, double distance) {
  return {first + distance * std::cos(heading), second + distance * std::sin(heading)};
}

// Both headings are taken to degrees in [0, 360) and compared the short way
// round the circle, untruncated: 350 and 10 differ by 20.
bool TakesFirstEnd(double userHeadingRadians, float firstEndHeadingDegrees) {
  // fmod keeps the sign of its first argument, hence the correction below. User 10 and end 350
  // give -340, then 20, so the second end is taken; user 90 and end 270 give 180 and the first.
  double difference = std::fmod(userHeadingRadians * 180.0 / kPi - firstEndHeadingDegrees, 360.0);
  if (difference < 0.0) difference += 360.0;
  if (difference > 180.0) difference = 360.0 - difference;
  return difference > 90.0;
}

void ApplyGliderCount(std::uint16_t count) {
  LaunchState& s = State();
  if (count == s.currentCount) return;
  frame::PluginRandom().Seed(frame::CalendarSeconds());
  // Stored before the build because RebuildGliderTable reads it. It also means that a build that
  // runs out of memory is not retried until the count changes.
  s.currentCount = count;
  if (count != 0) {
    FindRunway();
    ShuffleModels();
  }
  RebuildGliderTable();
  if (count != 0) PlaceGliders();
  ResetPilots();
}

void FindRunway() {
  LaunchState& s = State();
  frame::HostGetUserObject(&s.userHandle);
  frame::HostGetObjectOrientation(&s.userHandle, &s.userOrientation);
  frame::HostGetObjectPosition(&s.userHandle, &s.userPosition);
  frame::HostGetObjectSize(&s.userHandle, &s.userSize);

  frame::AirportRecord airport{};
  std::int32_t unused = 0;
  // With no airport found, the runway reference and heading keep their earlier values.
  if (frame::HostGetNearestAirport(&s.userPosition, &airport, &unused) == 0) return;
  for (const frame::RunwayRecord* r = airport.runways; r != nullptr; r = r->next) {
    const frame::RunwayEnd& end = TakesFirstEnd(s.userOrientation.heading, r->first.headingDegrees) ? r->first
                                                                                                     : r->second;
    // Each runway visited overwrites the reference, so the last one before the loop ends is the
    // one that stays.
    s.runwayReference = end.position;
    s.runwayOrientation.heading =
        frame::HostConvertHeading(static_cast<float>(static_cast<double>(end.headingDegrees) * kPi / 180.0));
    if (r->kind == frame::kRunwayKindEndsList) break;
  }
}

void ShuffleModels() {
  std::int32_t* v = State().modelVariants;
  for (int i = 0; i < 3; ++i) {
    bool repeated = true;
    while (repeated) {
      v[i] = frame::PluginRandom().Draw() % 3 + 1;
      repeated = false;
      // Compares with the earlier slots only. Three slots share three values, so a free one is
      // always left: after 2 and 3 the third slot redraws until it gets 1.
      for (int j = 0; j < i; ++j) repeated = repeated || v[j] == v[i];
    }
  }
}

void RebuildGliderTable() {
  RemoveGliders();
  const int count = State().currentCount;
  if (count == 0) return;
  auto* table = static_cast<GliderRecord*>(frame::HostAllocateMemory(count * static_cast<int>(sizeof(GliderRecord))));
  if (table == nullptr) return;  // no memory: the table stays empty
  for (int i = 0; i < count; ++i) {
    GliderRecord& g = table[i];
    std::memset(&g, 0, sizeof g);
    // Names beyond "GLD9999999" are cut to the field.
    char name[16] = {};
    std::snprintf(name, sizeof name, "GLD%d", i + 1);
    std::memcpy(g.name, name, sizeof g.name - 1);
    g.index = i;
    g.targetPitch = 0.015f;
    g.targetSpeed = 110.0f;
  }
  // Published only after every record is filled. Until then RemoveGliders has left the shared
  // pointer null and the count 0.
  GliderTable::gliders = table;
  GliderTable::count = count;
}

void PlaceGliders() {
  LaunchState& s = State();
  ComputeCircuitPoints();
  const double runwayHeading = s.runwayOrientation.heading;
  for (int i = 0; i < GliderTable::count; ++i) {
    GliderRecord& g = GliderTable::gliders[i];
    const double heading = i == 0 ? runwayHeading : runwayHeading + 5.0;
    g.orientation = {0.0, heading, 0.0};
    // Glider 0 stands on the reference itself; glider i stands i units back along its own heading.
    SetHorizontal(g.position, OffsetAlongHeading(s.runwayReference.x, s.runwayReference.y, heading, -i));
    g.position.altitude = s.runwayReference.altitude + 4.5;
    // modelVariants has three entries. Gliders beyond them stay in the table without a world
    // object.
    if (i < 3) {
      g.objectRecord = frame::HostCreateWorldObject(ModelFileOf(s.modelVariants[i]));
      if (g.objectRecord != nullptr) {
        g.objectHandle = &g.objectRecord->handle;
        frame::HostActivateObject(g.objectHandle);
        PushState(g);
      }
    }
    if (g.objectRecord != nullptr) frame::HostSetObjectName(g.objectHandle, g.name);
  }
}

void ComputeCircuitPoints() {
  LaunchState& s = State();
  const frame::Position& ref = s.runwayReference;
  const double runwayHeading = s.runwayOrientation.heading;
  const auto p1 = OffsetAlongHeading(ref.x, ref.y, runwayHeading, -75.0);
  s.circuitSide = frame::PluginRandom().Draw() % 2;
  const double side = s.circuitSide == 1 ? runwayHeading + kPi / 2.0 : runwayHeading - kPi / 2.0;
  // The base point lies 75 behind the reference and 25 to the chosen side. With the reference at
  // (1000, 500), heading 0 and side 1 it is (925, 525).
  SetHorizontal(s.basePoint, OffsetAlongHeading(p1.first, p1.second, side, -75.0 / 3.0));
  // Copying the whole reference gives the touchdown point the field elevation; the next line moves
  // only x and y.
  s.touchdownPoint = ref;
  SetHorizontal(s.touchdownPoint, OffsetAlongHeading(ref.x, ref.y, runwayHeading, 2.25));
}

void ResetPilots() {
  LaunchController& c = Controller();
  FreePilots();
  const int count = GliderTable::count;
  if (count == 0) return;
  auto* pilots = static_cast<PilotRecord*>(frame::HostAllocateMemory(count * static_cast<int>(sizeof(PilotRecord))));
  if (pilots == nullptr) {
    // No memory for the pilots: the gliders go too, or a parked one would
    // still drive the user's speed on tow. The launch stays empty.
    RemoveGliders();
    return;
  }
  for (int i = 0; i < count; ++i) {
    PilotRecord& p = pilots[i];
    std::memset(&p, 0, sizeof p);
    p.index = i;
    // Any nonzero height will keep StepGliders from taking a new glider for a landed one before
    // its first manoeuvre is chosen.
    p.heightAboveGround = 10000.0f;
    p.wantsManoeuvre = 1;
    p.rollInAllowed = 1;
    p.rolling = 1;
    // Copies the handle that PlaceGliders has set, so the pilots must be made after the objects.
    // It is null for a glider without one.
    p.objectHandle = GliderTable::gliders[i].objectHandle;
  }
  c.pilots = pilots;
}

}  // namespace towlane
