/*
 * Runs the launch frame by frame: TimeSlice brings the glider count up to date, moves the gliders,
 * then adjusts the user's speed to the tow. In StepGliders a glider goes from selection to
 * StartTow, through the takeoff roll to its pilot, and after release on to the landing roll.
 * StepTowLink measures the gap to glider 0 and reports a broken tow through TowLink::holds, which
 * TimeSlice turns into a release for the next frame. PushState and PushAttitude carry the records
 * to the host, and RemoveGliders ends their life.
 */
#include "towlane/tow_controller.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/numeric.h"
#include "frame/services.h"
#include "frame/fixed_text.h"
#include "towlane/glider_pilot.h"
#include "towlane/launch_objects.h"
#include "towlane/launch_site.h"

namespace towlane {
namespace {

// The takeoff roll gives way to the pilot at this speed. The targetSpeed set in RebuildGliderTable
// must not be lower, or a towed glider would fall back into the roll after its pilot's first turn.
constexpr float kTowSpeed = 110.0f;
constexpr int kEventSeconds = 10;
constexpr int kReadoutSeconds = 1;

void RefreshUser(LaunchState& s) {
  frame::HostGetUserObject(&s.userHandle);
  frame::HostGetObjectOrientation(&s.userHandle, &s.userOrientation);
  frame::HostGetObjectPosition(&s.userHandle, &s.userPosition);
}

void TakeoffRollStep(GliderRecord& g) {
  LaunchState& s = State();
  s.takeoffClock = static_cast<float>(s.takeoffClock + 2.0 * frame::HostGetFrameTime());
  // Tests the speed of the previous frame, since the new one is set on the next line.
  if (g.speed > 95.0f) g.orientation.pitch = -0.068;
  // Speed grows linearly with the clock: 30 gives 55, and 60 gives the full 110. The clock runs at
  // twice frame time.
  g.speed = s.takeoffClock / 60.0f * kTowSpeed;
  g.orientation.heading = s.runwayOrientation.heading;
  PushAttitude(g);
}

// False once the roll has ended and the gliders are gone.
bool LandingRollStep(GliderRecord& g, PilotRecord& p) {
  LaunchState& s = State();
  frame::HostGetObjectPosition(g.objectHandle, &g.position);
  g.orientation.pitch = 0.0;
  g.position.altitude = s.runwayReference.altitude + 4.5;
  // The integer division is 0 for any index below 1000, so the speed is divided by 1.00625 per
  // frame. From 110 it takes about 532 frames to fall below 4.
  g.speed = static_cast<float>(g.speed / (g.index / 1000 + 1.00625));
  g.orientation.heading = s.runwayOrientation.heading;
  if (g.speed < 4.0f) {
    g.speed = 0.0f;
    p.rolling = 0;
    // Frees the table that g refers to, so g must not be touched afterwards. The false result
    // makes StepGliders leave its loop at once.
    RemoveGliders();
    s.dormant = 1;
    return false;
  }
  PushState(g);
  char text[kTextBytes] = {};
  frame::FixedText(text, sizeof text).Text("STOPPED ! ").Hundredths(static_cast<double>(g.speed), 0);
  frame::HostShowStatusText(text, kEventSeconds);
  return true;
}

// Attaching takes two frames: the first selects the glider and clears idle, the next finds it
// selected and starts the tow. wasSelected is cleared only by a table rebuild, so a released
// glider cannot be selected again before that.
void SelectOrStart(GliderRecord& g, int i) {
  LaunchController& c = Controller();
  if (c.idle != 0) {
    if (g.wasSelected == 0) {
      g.wasSelected = 1;
      c.idle = 0;
      c.selectedIndex = i;
      char text[kTextBytes] = {};
      std::snprintf(text, sizeof text, "GLIDER #%d ATTACHED", i);
      frame::HostShowStatusText(text, kEventSeconds);
    } else {
      frame::HostShowStatusText("NO GLIDERS : PLEASE DETACH", 1);
    }
  } else if (i == c.selectedIndex) {
    StartTow(i);
  }
}

void ReleaseCheck(GliderRecord& g) {
  // At 10 or less above the ground nothing changes, and StepGliders asks again on each following
  // frame until the glider is high enough.
  if (frame::HostGetGroundElevation(&g.position) + 10.0 < g.position.altitude) {
    frame::HostShowStatusText("GLIDER DETACHED", kEventSeconds);
    Controller().idle = 1;
    g.moving = 1;
    g.onTow = 0;
    g.targetPitch = 0.015f;
  }
}

}  // namespace

std::int32_t TimeOfDaySeconds() {
  frame::TimeOfDay time{};
  frame::HostGetTimeOfDay(&time);
  // 01:02:03 gives 3723; the value starts again from 0 at midnight.
  return time.hour * 3600 + time.minute * 60 + time.second;
}

void TimeSlice(float seconds) {
  LaunchState& s = State();
  if (s.dormant != 0) return;
  // Comes before the steps because it may replace both tables they walk through.
  ApplyGliderCount(s.requestedCount);
  StepGliders(s.attach, seconds);
  StepTowLink(s.attach);
  if (Link().holds == 0) s.attach = 0;
}

void StepGliders(std::uint8_t attach, float seconds) {
  LaunchState& s = State();
  LaunchController& c = Controller();
  // A pilot table the host could not give leaves nothing to drive.
  if (c.pilots == nullptr) return;
  for (int i = 0; i < GliderTable::count; ++i) {
    GliderRecord& g = GliderTable::gliders[i];
    PilotRecord& p = c.pilots[i];
    if (g.objectRecord == nullptr) continue;
    s.now = TimeOfDaySeconds();
    if (g.onTow != 0 && attach == 0) {
      // Takes the glider from its pilot, so that the second half of this pass reaches
      // ReleaseCheck, which hands it back once it is high enough.
      g.moving = 0;
      c.idle = 0;
    }
    if (g.moving != 0) {
      if (p.heightAboveGround == 0.0f && attach == 0) {
        if (p.rolling != 0 && !LandingRollStep(g, p)) return;
      } else if (attach != 0 && g.speed < kTowSpeed) {
        TakeoffRollStep(g);
        seconds = 0.0f;  // the pilots after this glider sit this frame out
      } else if (seconds > 0.0f) {
        PilotStep(p, s.now);
      }
    }
    if (g.moving == 0) {
      if (attach != 0 && g.onTow == 0) {
        SelectOrStart(g, i);
      } else if (attach == 0 && c.idle == 0 && i == c.selectedIndex) {
        ReleaseCheck(g);
      }
      // StartTow only fills the record and sets dirty; this sends the new position to the host in
      // the same frame.
      if (g.dirty != 0) PushState(g);
    }
  }
}

void StartTow(int index) {
  LaunchState& s = State();
  GliderRecord& g = GliderTable::gliders[index];
  RefreshUser(s);
  frame::HostGetObjectState(&s.userHandle, &s.userGroundState);

  // The glider goes ahead of the user, in the direction the user is pointing, at a distance of
  // 1000 times the user's size.
  const frame::PolarOffset offset{frame::HostNormalizeAngle(static_cast<float>(s.userOrientation.pitch)),
                                  frame::HostNormalizeAngle(static_cast<float>(s.userOrientation.heading)),
                                  1000.0 * static_cast<double>(s.userSize)};
  frame::HostOffsetPosition(&s.userPosition, &offset, &g.position);
  g.position.altitude = s.userPosition.altitude - 2.5;

  const double heading = s.userOrientation.heading;
  // A factor of 1 takes over the user's orientation outright, while 0.025 moves a fortieth of the
  // way: a smoothed heading of 0 and a user heading of 2.0 give 0.05.
  const double f = (heading > 3.1 || heading < -3.1) ? 1.0 : 0.025;
  s.smoothedOrientation.pitch += f * (s.userOrientation.pitch - s.smoothedOrientation.pitch);
  s.smoothedOrientation.heading += f * (s.userOrientation.heading - s.smoothedOrientation.heading);
  s.smoothedOrientation.bank += f * (s.userOrientation.bank - s.smoothedOrientation.bank);
  g.orientation = s.smoothedOrientation;

  // A nonzero ground state replaces the altitude derived from the user with one based on the field
  // elevation. State 0 keeps the altitude 2.5 below the user.
  if (s.userGroundState == 2) {
    g.orientation.pitch = 0.0;
    g.position.altitude = s.runwayReference.altitude + 4.0;
  } else if (s.userGroundState != 0) {
    g.orientation.pitch = s.userOrientation.pitch / 10.0;
    g.position.altitude = s.runwayReference.altitude + 4.5;
  }
  g.dirty = 1;
  g.moving = 1;
  g.onTow = 1;
}

void StepTowLink(std::uint8_t attach) {
  LaunchState& s = State();
  TowLink& link = Link();
  // Set afresh each frame, so the early returns below count as a tow that holds.
  link.holds = 1;
  if (attach == 0 || GliderTable::count == 0) return;
  GliderRecord& g = GliderTable::gliders[0];
  // A tow aircraft the host could not create has no handle to ask about.
  if (g.objectRecord == nullptr) return;
  // The corrections below build on this. At glider speed 110 the base is 108.9; a distance of 300
  // adds 15, and a raised nose multiplies by 1.05, giving about 130.1.
  s.linkSpeed = g.speed * 0.99f;
  RefreshUser(s);
  frame::HostGetObjectPosition(g.objectHandle, &g.position);
  // Truncated to a whole number before the test: a difference of 85.9 counts as 85 and still
  // holds, while 86 breaks the tow.
  s.linkHeightDifference =
      std::fabs(static_cast<double>(frame::TruncateToInt32(g.position.altitude - s.userPosition.altitude)));
  frame::HostGetDistanceToNamedObject(kTowGliderName, &s.userPosition, &s.linkDistance);

  if (s.userOrientation.bank != 0.0) {
    // Positive bank lowers the heading, the same sign as in TurnTowards. A bank of 0.2 turns the
    // user by 0.002 radians per frame.
    s.userOrientation.heading -= s.userOrientation.bank * 0.01;
    frame::HostSetObjectOrientation(&s.userHandle, &s.userOrientation);
  }
  if (s.linkDistance > 350.0f || s.linkHeightDifference > 85.0) {
    link.holds = 0;
  } else if (s.linkDistance > 280.0f) {
    s.linkSpeed += 15.0f;
  } else if (s.linkDistance < 140.0f) {
    s.linkSpeed -= 15.0f;
  }
  if (s.userOrientation.pitch < -0.08) {
    s.linkSpeed *= 0.95f;
  } else if (s.userOrientation.pitch > 0.0) {
    s.linkSpeed *= 1.05f;
  }
  frame::HostSetObjectSpeed(&s.userHandle, &s.linkSpeed);
  frame::FixedText(s.readout, sizeof s.readout)
      .Text("dist=")
      .Hundredths(static_cast<double>(s.linkDistance), 8)
      .Text(" d_alt=")
      .Hundredths(s.linkHeightDifference, 6);
  frame::HostShowStatusText(s.readout, kReadoutSeconds);
}

// Needs a valid objectHandle and a current g.position, because the host's own position is
// overwritten.
void PushState(GliderRecord& g) {
  frame::HostSetObjectLabels(g.objectHandle, g.name, g.name);
  frame::HostSetObjectPosition(g.objectHandle, &g.position);
  frame::HostSetObjectOrientation(g.objectHandle, &g.orientation);
  frame::HostSetObjectSpeed(g.objectHandle, &g.speed);
  g.dirty = 0;
}

// Leaves the position out: g.position may be several frames old here, and sending it would set the
// glider back.
void PushAttitude(GliderRecord& g) {
  frame::HostSetObjectLabels(g.objectHandle, g.name, g.name);
  frame::HostSetObjectOrientation(g.objectHandle, &g.orientation);
  frame::HostSetObjectSpeed(g.objectHandle, &g.speed);
  g.dirty = 0;
}

// Repeated calls do no harm, as the first leaves a null table and a count of 0. Handles copied
// into the pilots are stale afterwards, until ResetPilots or FreePilots drops them.
void RemoveGliders() {
  for (int i = 0; i < GliderTable::count; ++i) {
    GliderRecord& g = GliderTable::gliders[i];
    if (g.objectRecord == nullptr) continue;
    g.objectRecord->pluginWord = nullptr;
    frame::HostDestroyWorldObject(g.objectRecord);
    g.objectRecord = nullptr;
  }
  if (GliderTable::gliders != nullptr) frame::HostFreeMemory(GliderTable::gliders);
  GliderTable::gliders = nullptr;
  GliderTable::count = 0;
}

}  // namespace towlane
