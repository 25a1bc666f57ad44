/*
 * Turns altitude samples into a target rate and walks a displayed value toward it. Sample sets the
 * target and raises the stepping flag; Step moves the value by one per call and clears the flag
 * once both are equal. Sends go out only while the user's aircraft title matches the stored name.
 */
#include "vexilo/needle.h"

#include <cstring>

#include "frame/messages.h"
#include "frame/numeric.h"
#include "frame/services.h"

namespace vexilo {
namespace {

void Send() {
  NeedleState& n = Needle();
  if (!CheckAircraft()) return;  // the value moved all the same
  frame::SendReal(n.message, frame::tag::vxlo, n.displayedValue);
}

}  // namespace

NeedleState& Needle() {
  static NeedleState state;
  return state;
}

bool CheckAircraft() {
  NeedleState& n = Needle();
  frame::HostGetUserObject(&n.userHandle);
  frame::HostGetObjectPosition(&n.userHandle, &n.userPosition);
  frame::HostGetObjectTitle(&n.userHandle, n.userTitle, sizeof n.userTitle);
  return std::strncmp(n.userTitle, n.aircraftName, sizeof n.userTitle) == 0;
}

void Sample() {
  NeedleState& n = Needle();
  n.accumulatedTime = static_cast<float>(n.accumulatedTime + frame::HostGetFrameTime());
  if (!(n.accumulatedTime > 1.0f)) return;  // exactly 1.0 does not sample

  // While stepping, the last send attempt has already refreshed the position.
  if (!n.stepping) CheckAircraft();
  n.accumulatedTime = 0.0f;  // the excess is dropped, not carried
  const double altitude = n.userPosition.altitude;
  // A climb from 1000.0 to 1002.7 truncates to 2 and gives 120.
  n.targetRate = static_cast<double>(frame::TruncateToInt32(altitude - n.previousAltitude)) * 60.0;
  n.previousAltitude = altitude;
  n.stepping = true;
}

void Step() {
  NeedleState& n = Needle();
  if (!n.stepping) return;
  // Both values stay whole numbers, so steps of 1.0 can reach exact equality; a fractional target
  // would make the value oscillate.
  if (n.targetRate > n.displayedValue) {
    n.displayedValue += 1.0;
    Send();
  } else if (n.targetRate < n.displayedValue) {
    n.displayedValue -= 1.0;
    Send();
  } else {
    n.stepping = false;
  }
}

void SetAircraftName(const char* text) {
  NeedleState& n = Needle();
  std::strncpy(n.aircraftName, text, sizeof n.aircraftName - 1);
  // strncpy leaves no terminator when the text fills the count.
  n.aircraftName[sizeof n.aircraftName - 1] = '\0';
}

}  // namespace vexilo
