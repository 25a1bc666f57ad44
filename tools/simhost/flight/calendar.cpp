#include "tools/simhost/flight/calendar.h"

#include <cmath>
#include <ctime>

namespace simhost::flight {
namespace {

bool fixed = false;
std::int64_t start = 0;
std::int64_t elapsed = 0;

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

// Interposes the C library's `time` for the whole process, the loaded
// plug-ins included (the executable's definition is found first).
extern "C" std::time_t time(std::time_t* out) noexcept {
  std::time_t now = 0;
  if (simhost::flight::fixed) {
    now = static_cast<std::time_t>(simhost::flight::start + simhost::flight::elapsed);
  } else {
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    now = real.tv_sec;
  }
  if (out != nullptr) *out = now;
  return now;
}
