// The dynamic vertical-speed needle: a sample of the user's altitude about
// once a second sets a target rate, and the displayed value moves one unit
// per frame toward it. All instances share this one state.
#pragma once

#include "frame/records.h"

namespace vexilo {

struct NeedleState {
  float accumulatedTime = 0.0f;  // seconds since the last sample, single precision
  double previousAltitude = 0.0;
  double targetRate = 0.0;  // truncated altitude change times 60: feet per minute
  double displayedValue = 1.0;
  bool stepping = true;        // the displayed value has not yet been found equal to the target
  char aircraftName[64] = {};  // from the last `user` parameter
  frame::ObjectHandle userHandle{};
  frame::Position userPosition{};
  char userTitle[64] = {};
  frame::MessageRecord message{};
};

NeedleState& Needle();

// Refreshes the user handle, position and title; true when the title is the
// aircraft name, byte for byte.
bool CheckAircraft();

// [time slice] Adds the frame time and samples when more than 1 s has gathered.
void Sample();

// [frame] Moves the displayed value one unit toward the target, sending it.
void Step();

// Takes the aircraft name from a `user` parameter text.
void SetAircraftName(const char* text);

}  // namespace vexilo
