#include "tests/support/fixed_calendar.h"

#include <ctime>

namespace testing_support {
namespace {

bool fixed = false;
std::int64_t fixedSeconds = 0;

}  // namespace

FixedCalendar::FixedCalendar(std::int64_t seconds) {
  fixed = true;
  fixedSeconds = seconds;
}

FixedCalendar::~FixedCalendar() { fixed = false; }

}  // namespace testing_support

// Found before the C library's by the executable and by every library it
// loads.
extern "C" std::time_t time(std::time_t* out) noexcept {
  std::time_t now = 0;
  if (testing_support::fixed) {
    now = static_cast<std::time_t>(testing_support::fixedSeconds);
  } else {
    timespec real{};
    clock_gettime(CLOCK_REALTIME, &real);
    now = real.tv_sec;
  }
  if (out != nullptr) *out = now;
  return now;
}
