#include "vexilo/needle.h"

#include <cstdint>
#include <cstring>

#include "frame/messages.h"
#include "frame/numeric.h"
#include "frame/services.h"

namespace vexilo {
namespace {

// strncmp(title, name, 64) == 0, eight bytes at a time: the title is
// compared on every frame the needle moves, and the library call for a short
// text cost more than the rest of the frame.
bool SameText64(const char* title, const char* name) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  for (std::size_t at = 0; at < 64; at += 8) {
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    std::memcpy(&a, title + at, sizeof a);
    std::memcpy(&b, name + at, sizeof b);
    if (a != b) {
      for (std::size_t i = at; i < at + 8; ++i) {
        if (title[i] != name[i]) return false;
        if (title[i] == '\0') return true;
      }
    }
    if (((a - kOnes) & ~a & kHighs) != 0) return true;  // both texts end in this word
  }
  return true;
}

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
  static_assert(sizeof n.userTitle == 64 && sizeof n.aircraftName == 64);
  return SameText64(n.userTitle, n.aircraftName);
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
