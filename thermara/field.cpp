#include "thermara/field.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "frame/fixed_text.h"
#include "frame/messages.h"
#include "frame/platform.h"
#include "frame/services.h"
#include "thermara/markers.h"
#include "thermara/settings.h"

namespace thermara {
namespace {

constexpr float kFiveMiles = 30380.0f;
constexpr float kCeilingDivisor = 1.066f;
constexpr float kMinimumHeight = 750.0f;
constexpr double kVariationSeconds = 45.0;
constexpr double kBackgroundDivisor = 10.0;
constexpr char kNoThermals[] = "0 0 0 0 0 0";

constexpr int kAreaCodes[] = {61, 123, 125, 131, 138, 139, 147, 151, 176, 180, 183, 184, 191};

struct FieldState {
  ThermalSlot slots[kSlotCount] = {};
  frame::ObjectHandle userHandle = {};
  frame::Position userPosition = {};  // from the last lift pass; area events measure from it
  float userHeight = 0.0f;
  double frameRemainder = 0.0;
  double variationTimer = 0.0;
  double temperatureFactor = 1.0;
  bool redrawPending = false;
  double backgroundLift = 0.0;
  bool backgroundActive = false;
  char thermalText[128] = {};
  // What the text was last built from: the slots, and where each one's part ends.
  ThermalSlot writtenSlots[kSlotCount] = {};
  std::size_t textEnds[kSlotCount + 1] = {};
  bool textBuilt = false;
  bool textIntact = false;  // in a time slice: the text so far is that of the written slots
  bool textChanged = false;
  bool messagesEnabled = true;
  frame::MessageRecord message = {};
};

FieldState& Field() {
  static FieldState field;
  return field;
}

frame::Position CentreOf(const ThermalSlot& slot) { return frame::Position{slot.x, slot.y, slot.ceiling}; }

// Puts `length` characters at `used` and a terminator, cut at the buffer's
// end as snprintf cuts; returns the length of the text after them.
std::size_t PutText(std::size_t used, const char* part, std::size_t length) {
  char(&text)[128] = Field().thermalText;
  const std::size_t kept = std::min(length, sizeof text - 1 - used);
  std::memcpy(text + used, part, kept);
  text[used + kept] = '\0';
  return used + kept;
}

// The slot's part of the text, written at `used`.
std::size_t WriteSlotText(std::size_t used, const ThermalSlot& slot) {
  if (slot.ceiling == 0.0) return PutText(used, "0 0 ", 4);
  char(&text)[128] = Field().thermalText;
  const int length =
      frame::FixedText(text + used, sizeof text - used).Hundredths(slot.x, 0).Text(" ").Hundredths(slot.y, 0).Text(" ").Length();
  return used + std::min(std::size_t(length), sizeof text - 1 - used);
}

// Slot i's part of the text, rebuilt only when the slot's bytes or the text
// before it changed since the last time slice: equal bytes format alike.
void WriteThermalText(int i) {
  FieldState& f = Field();
  const ThermalSlot& slot = f.slots[i];
  if (f.textIntact && std::memcmp(&f.writtenSlots[i], &slot, sizeof slot) == 0) return;
  f.textIntact = false;
  f.textEnds[i + 1] = WriteSlotText(f.textEnds[i], slot);
  f.writtenSlots[i] = slot;
}

void LiftUserTo(double altitudeStep) {
  FieldState& f = Field();
  frame::Position raised = f.userPosition;
  raised.altitude += altitudeStep;
  frame::HostSetObjectPosition(&f.userHandle, &raised);
}

// Outside a thermal: the variation clock and the background lift.
void DriftOutside(float seconds) {
  FieldState& f = Field();
  const ThermalSettings& s = Settings();
  f.variationTimer += seconds;
  if (f.variationTimer > kVariationSeconds) {
    f.variationTimer = 0.0;
    RefreshTemperatureFactor();
    f.backgroundActive = false;
    f.redrawPending = true;
  }
  if (f.redrawPending) {
    const int r = frame::PluginRandom().Draw() % 10 - 5;
    f.backgroundActive = r > 0 && f.userHeight > kMinimumHeight;
    if (f.backgroundActive) f.backgroundLift = s.lift / kBackgroundDivisor * r;
    f.redrawPending = false;
  }
  if (f.backgroundActive) LiftUserTo(f.backgroundLift);
}

void LiftPass(float seconds) {
  FieldState& f = Field();
  const ThermalSettings& s = Settings();
  frame::HostGetUserObject(&f.userHandle);
  frame::HostGetObjectPosition(&f.userHandle, &f.userPosition);
  frame::HostGetObjectHeightAboveGround(&f.userHandle, &f.userHeight);
  for (const ThermalSlot& slot : f.slots) {
    if (slot.ceiling == 0.0) continue;
    const frame::Position centre = CentreOf(slot);
    if (frame::HostIsWithinDistance(&f.userPosition, &centre, s.radiusFeet) != 0) {
      // Each step starts from the fetched position: the last one of the pass decides.
      if (f.userPosition.altitude < slot.ceiling && f.userHeight > kMinimumHeight)
        LiftUserTo(f.temperatureFactor * s.lift);
    } else {
      DriftOutside(seconds);
    }
  }
}

}  // namespace

const ThermalSlot (&Slots())[kSlotCount] { return Field().slots; }

bool IsThermalAreaCode(int code) {
  for (int known : kAreaCodes) {
    if (code == known) return true;
  }
  return false;
}

ThermalSlot PlaceThermalFromArea(const frame::Position& a, const frame::Position& b) {
  ThermalSlot slot{a.x + std::fabs(b.x - a.x) * 0.5, a.y + std::fabs(b.y - a.y) * 0.5, 0.0};
  frame::Position centre{slot.x, slot.y, 0.0};
  float value = 0.0f;
  frame::HostGetPositionValue(&centre, &value);
  if (value > kFiveMiles) slot.ceiling = double(Settings().ceilingBase) * Field().temperatureFactor / kCeilingDivisor;
  return slot;
}

int TakeAreaEvent(const frame::Position* a, const frame::Position* b, int code) {
  if (!IsThermalAreaCode(code)) return 0;
  if (a == nullptr || b == nullptr) return 1;
  FieldState& f = Field();
  for (ThermalSlot& slot : f.slots) {
    const frame::Position centre = CentreOf(slot);
    if (frame::HostIsWithinDistance(&f.userPosition, &centre, kFiveMiles) == 0) {
      slot = PlaceThermalFromArea(*a, *b);
      break;  // at most one slot changes per event
    }
  }
  return 1;
}

void RefreshTemperatureFactor() {
  frame::WeatherRecord weather{};
  frame::HostGetWeather(&weather);
  const double factor = double(weather.surfaceTemperature) / Settings().referenceTemperature;
  if (std::isfinite(factor)) Field().temperatureFactor = factor;
}

void SendThermalText(const char* text) {
  FieldState& f = Field();
  if (f.messagesEnabled) frame::SendText(f.message, frame::tag::thra, text);
}

void DisableThermalMessages() { Field().messagesEnabled = false; }

void RunTimeSlice(float seconds) {
  FieldState& f = Field();
  SendThermalText(kNoThermals);
  f.textIntact = f.textBuilt;
  for (int i = 0; i < kSlotCount; ++i) {
    WriteThermalText(i);
    if (f.slots[i].ceiling != 0.0) {
      PlaceSlotMarkers(i);
      f.textChanged = true;
    }
  }
  f.textBuilt = true;
  if (f.textChanged) {
    SendThermalText(f.thermalText);
    f.textChanged = false;
  }

  f.frameRemainder += seconds;
  if (!(f.frameRemainder > 0.0)) return;
  f.frameRemainder = 0.0;
  LiftPass(seconds);
}

}  // namespace thermara
