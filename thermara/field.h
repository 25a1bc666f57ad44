// The thermal field: three slots placed at areas the host reports, the lift
// pass that raises the user's aircraft inside them, the background lift and
// the periodic variation, and the text of the thermal centres sent to the host.
#pragma once

#include "frame/records.h"

namespace thermara {

inline constexpr int kSlotCount = 3;

struct ThermalSlot {
  double x;
  double y;
  double ceiling;  // 0.0: inactive
};
static_assert(sizeof(ThermalSlot) == 24);  // no padding: equal bytes are equal slots

// The table, in slot order; all inactive at load.
const ThermalSlot (&Slots())[kSlotCount];

bool IsThermalAreaCode(int code);
// The centre of the area (half the difference beyond `a` where `b` lies
// below it), active when the host's value there exceeds five nautical miles.
ThermalSlot PlaceThermalFromArea(const frame::Position& a, const frame::Position& b);
// [area event] 1 for a thermal area code, replacing the first slot farther
// than five nautical miles from the user, else 0.
int TakeAreaEvent(const frame::Position* a, const frame::Position* b, int code);

// The surface temperature over the reference one; a quotient that is not
// finite keeps the factor it had.
void RefreshTemperatureFactor();

void SendThermalText(const char* text);
// From now on no thermal message is sent.
void DisableThermalMessages();

// [time slice] Sends the texts, places the markers of active slots and makes
// one lift pass for a positive frame time.
void RunTimeSlice(float seconds);

}  // namespace thermara
