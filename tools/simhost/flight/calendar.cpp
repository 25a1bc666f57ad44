#include "tools/simhost/flight/calendar.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "host/platform/library.h"

namespace simhost::flight {
namespace {

bool fixed = false;
std::int64_t start = 0;
std::int64_t elapsed = 0;

std::int64_t Now() {
  if (fixed) return start + elapsed;
  // Not the C library's time, which this file takes over.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

}  // namespace

void FixCalendar(std::int64_t startSeconds) {
  fixed = true;
  start = startSeconds;
  elapsed = 0;
}

void RealCalendar() { fixed = false; }

void SetCalendarElapsed(double simSeconds) {
  elapsed = std::isfinite(simSeconds) && simSeconds > 0.0 ? static_cast<std::int64_t>(simSeconds) : 0;
}

}  // namespace simhost::flight

#ifdef _WIN32
namespace {

// The C runtime DLL's `time`, as the plug-ins import it: 32-bit seconds.
extern "C" std::int32_t __cdecl CalendarTime32(std::int32_t* out) {
  const auto now = static_cast<std::int32_t>(simhost::flight::Now());
  if (out != nullptr) *out = now;
  return now;
}

const bool kTakenOver = (host::platform::TakeOverImport("time", reinterpret_cast<void*>(&CalendarTime32)), true);

}  // namespace
#else
// Interposes the C library's `time` for the whole process, the loaded
// plug-ins included (the executable's definition is found first).
extern "C" std::time_t time(std::time_t* out) noexcept {
  const auto now = static_cast<std::time_t>(simhost::flight::Now());
  if (out != nullptr) *out = now;
  return now;
}
#endif
