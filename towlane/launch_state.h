// The launch system's records: the one launch state, a glider per AI
// aircraft and a pilot per glider. All are plain data; the tables live in
// zero-filled host memory.
#pragma once

#include <cstdint>

#include "frame/records.h"

namespace towlane {

struct LaunchState {
  std::uint16_t requestedCount = 0;  // asked for by the window: 0 or 1
  std::uint16_t currentCount = 0;    // what the launch site was last built for
  std::uint8_t startPending = 0;     // start pressed and not yet confirmed
  std::uint8_t attach = 0;           // set by the attach key, cleared by release and a broken tow
  std::int32_t dormant = 0;          // a landing roll has ended; never cleared
  frame::ObjectHandle userHandle{};
  frame::Position userPosition{};
  frame::Orientation userOrientation{};
  float userSize = 0.0f;
  std::int32_t userGroundState = 2;
  frame::Position runwayReference{};       // altitude: the field elevation
  frame::Orientation runwayOrientation{};  // only the heading is set
  frame::Position basePoint{};
  frame::Position touchdownPoint{};
  std::int32_t circuitSide = 0;
  std::int32_t now = 0;              // time of day of the frame, whole seconds
  float takeoffClock = 0.0f;         // never reset: a second tow starts at full speed
  frame::Orientation smoothedOrientation{};
  float followRadius[2] = {750.0f, 750.0f};  // never restored once shrunk
  std::int32_t towStep = 0;          // not reset between tows
  std::int32_t modelVariants[3] = {};
  float linkSpeed = 0.0f;
  float linkDistance = 0.0f;
  double linkHeightDifference = 0.0;
  char readout[128] = {};
};

struct GliderRecord {
  std::uint8_t dirty;        // the full state must be pushed
  std::uint8_t wasSelected;  // selected for tow once
  std::uint8_t moving;       // driven by the plug-in
  std::uint8_t onFinal;
  char name[8];  // "GLD1", "GLD2", ...
  float targetPitch;
  float targetSpeed;
  std::uint8_t onTow;
  std::int32_t index;
  float speed;
  frame::Position position;
  frame::Orientation orientation;
  frame::ObjectRecord* objectRecord;  // null: no world object
  frame::ObjectHandle* objectHandle;  // inside objectRecord
  double manoeuvreHeading;
  float manoeuvreHold;
  std::int32_t manoeuvreTurn;
};

struct PilotRecord {
  float hold;          // seconds to hold a reached heading
  std::int32_t turn;   // 1: decreasing heading, 0: increasing
  std::int32_t index;
  float heightAboveGround;  // at the last manoeuvre choice; 0 is on the ground
  std::uint8_t turnDone;
  std::uint8_t wantsManoeuvre;
  std::uint8_t holding;
  std::uint8_t rollInAllowed;
  std::uint8_t rolling;  // the landing roll may still run
  std::int32_t holdStart;
  double targetHeading;
  frame::ObjectHandle* objectHandle;
};

// A chosen manoeuvre, as the pilot applies it.
struct Manoeuvre {
  double hold;
  double heading;
  double turn;
};

// Status texts are formatted into buffers of this size.
inline constexpr int kTextBytes = 128;

}  // namespace towlane
